// The TGA readers under the signatures they were first exported with, when their file name was
// a char *. Hosts built against those signatures link these symbols; hosts built now call the
// const char * forms, so these are declared nowhere else.
#include <Engine/assets/Texture.h>

ENGINE_API bool LoadTGA(CEng_Texture *texture, char *filename);
ENGINE_API bool LoadUncompressedTGA(CEng_Texture *texture, char *filename, FILE *file);
ENGINE_API bool LoadCompressedTGA(CEng_Texture *texture, char *filename, FILE *file);

bool LoadTGA(CEng_Texture *texture, char *filename)
{
    return LoadTGA(texture, static_cast<const char *>(filename));
}

bool LoadUncompressedTGA(CEng_Texture *texture, char *filename, FILE *file)
{
    return LoadUncompressedTGA(texture, static_cast<const char *>(filename), file);
}

bool LoadCompressedTGA(CEng_Texture *texture, char *filename, FILE *file)
{
    return LoadCompressedTGA(texture, static_cast<const char *>(filename), file);
}
