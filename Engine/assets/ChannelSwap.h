// TGA files store pixels as B, G, R(, A); textures take R, G, B(, A). These turn runs of pixels
// from one order into the other, from one buffer into another that does not overlap it or in
// place (to == from). Where the processor has byte shuffles they do it with vector code, chosen
// at run time so that the library asks for no more than the baseline instruction set;
// elsewhere with plain code. Both give the same bytes.
#pragma once

#include <cstddef>

void SwapRedBlue24(unsigned char *to, const unsigned char *from, std::size_t pixels);
void SwapRedBlue32(unsigned char *to, const unsigned char *from, std::size_t pixels);

// The plain code, always; for comparing the two.
void SwapRedBlue24Plain(unsigned char *to, const unsigned char *from, std::size_t pixels);
void SwapRedBlue32Plain(unsigned char *to, const unsigned char *from, std::size_t pixels);
