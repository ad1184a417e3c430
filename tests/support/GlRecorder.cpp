/*
 * Stands in for the OpenGL library: the entry points draw nothing but append their name and
 * arguments to one global log. Most return at once; a few also hand out names, copy the memory
 * behind a pointer, or keep a value that a later call needs. The functions in GlRecorder read that
 * log back as calls or as text. Log, name counters and state are shared without a lock, so GL
 * calls must come from one thread at a time, and a test that expects fresh names or an empty log
 * calls Reset first.
 */
#include "GlRecorder.h"

#include <Engine/platform/GL.h>

#include <cstdio>
#include <initializer_list>
#include <map>

namespace
{
std::vector<GlCall> calls;
GLuint nextTexture = 1;
GLuint nextList = 1;
// Written by glPixelStorei and glMatrixMode, read by glGetIntegerv and by glTexImage2D for its row
// padding.
std::map<GLenum, GLint> integerState;

void ResetState()
{
    nextTexture = 1;
    nextList = 1;
    integerState = {{GL_UNPACK_ALIGNMENT, 4}, {GL_PACK_ALIGNMENT, 4}, {GL_MATRIX_MODE, GL_MODELVIEW}};
}

// Fills the state during static initialisation, so it holds GL's defaults even if no test has
// called Reset. It must stay below the variables it sets, which are constructed in the order they
// are declared.
struct StateInit
{
    StateInit() { ResetState(); }
} stateInit;

// The reference is good only until the next Record, whose push_back may move the log. Callers use
// it at once to add values or data.
GlCall &Record(const char *name, std::initializer_list<double> args)
{
    calls.push_back(GlCall{name, args, {}});
    return calls.back();
}

// Copies the values during the call, so the caller may reuse its array afterwards.
void AppendValues(GlCall &call, const GLfloat *values, int count)
{
    for (int i = 0; i < count; ++i)
        call.args.push_back(values[i]);
}

// glTexImage2D takes the result as bytes per pixel, which holds for one-byte components. A format
// not named here counts as one component.
int ComponentsOf(GLenum format)
{
    switch (format)
    {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}
} // namespace

std::string GlCall::ToString() const
{
    std::string text = name + "(";
    char number[32];
    for (size_t i = 0; i < args.size(); ++i)
    {
        // %g keeps six significant digits: 0.1f prints as 0.1 although its double value is
        // slightly larger, and 1234567 prints as 1.23457e+06. Compare args directly where more
        // precision matters.
        std::snprintf(number, sizeof number, "%g", args[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return text + ")";
}

namespace GlRecorder
{
void Reset()
{
    calls.clear();
    ResetState();
}

// The live log, not a copy: later GL calls extend it, possibly invalidating iterators and element
// references, and Reset empties it.
const std::vector<GlCall> &Calls()
{
    return calls;
}

std::vector<std::string> CallStrings()
{
    std::vector<std::string> strings;
    for (const GlCall &call : calls)
        strings.push_back(call.ToString());
    return strings;
}

// Copies, which stay valid through later calls and a Reset.
std::vector<GlCall> CallsNamed(const std::string &name)
{
    std::vector<GlCall> named;
    for (const GlCall &call : calls)
        if (call.name == name)
            named.push_back(call);
    return named;
}
} // namespace GlRecorder

extern "C" {

// Immediate mode
void APIENTRY glBegin(GLenum mode) { Record("glBegin", {double(mode)}); }
void APIENTRY glEnd() { Record("glEnd", {}); }
void APIENTRY glVertex2i(GLint x, GLint y) { Record("glVertex2i", {double(x), double(y)}); }
void APIENTRY glVertex2f(GLfloat x, GLfloat y) { Record("glVertex2f", {x, y}); }
void APIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) { Record("glVertex3f", {x, y, z}); }
void APIENTRY glVertex3fv(const GLfloat *v) { AppendValues(Record("glVertex3fv", {}), v, 3); }
void APIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z) { Record("glNormal3f", {x, y, z}); }
void APIENTRY glNormal3fv(const GLfloat *v) { AppendValues(Record("glNormal3fv", {}), v, 3); }
void APIENTRY glTexCoord2f(GLfloat s, GLfloat t) { Record("glTexCoord2f", {s, t}); }
void APIENTRY glTexCoord2d(GLdouble s, GLdouble t) { Record("glTexCoord2d", {s, t}); }
void APIENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b) { Record("glColor3f", {r, g, b}); }
void APIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    Record("glColor4f", {r, g, b, a});
}
void APIENTRY glColor4fv(const GLfloat *v) { AppendValues(Record("glColor4fv", {}), v, 4); }

// Materials
void APIENTRY glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    Record("glMaterialf", {double(face), double(pname), param});
}
void APIENTRY glMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
    GlCall &call = Record("glMaterialfv", {double(face), double(pname)});
    // Shininess is a single number, so reading four would run past it; the other parameters are
    // read as four values. The call ends up with 3 or 6 arguments.
    AppendValues(call, params, pname == GL_SHININESS ? 1 : 4);
}

// Display lists
GLuint APIENTRY glGenLists(GLsizei range)
{
    // Reserves a block of consecutive names: after a Reset, glGenLists(256) returns 1 and the next
    // call returns 257.
    GLuint first = nextList;
    nextList += GLuint(range);
    Record("glGenLists", {double(range)});
    return first;
}
void APIENTRY glNewList(GLuint list, GLenum mode) { Record("glNewList", {double(list), double(mode)}); }
void APIENTRY glEndList() { Record("glEndList", {}); }
void APIENTRY glCallList(GLuint list) { Record("glCallList", {double(list)}); }
void APIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid *lists)
{
    GlCall &call = Record("glCallLists", {double(n), double(type)});
    // Only byte-sized list names are copied, n of them; for "Hi" data holds 72 and 105. For
    // another type, or a null pointer, data stays empty.
    if (type == GL_UNSIGNED_BYTE && lists)
    {
        const unsigned char *bytes = static_cast<const unsigned char *>(lists);
        call.data.assign(bytes, bytes + n);
    }
}
void APIENTRY glListBase(GLuint base) { Record("glListBase", {double(base)}); }
void APIENTRY glDeleteLists(GLuint list, GLsizei range)
{
    Record("glDeleteLists", {double(list), double(range)});
}

// Textures
void APIENTRY glGenTextures(GLsizei n, GLuint *textures)
{
    Record("glGenTextures", {double(n)});
    // The counter only rises, so a deleted name is not handed out again before a Reset.
    for (GLsizei i = 0; i < n; ++i)
        textures[i] = nextTexture++;
}
void APIENTRY glDeleteTextures(GLsizei n, const GLuint *textures)
{
    GlCall &call = Record("glDeleteTextures", {double(n)});
    // The names follow the count: deleting textures 3 and 4 reads "glDeleteTextures(2, 3, 4)".
    for (GLsizei i = 0; i < n; ++i)
        call.args.push_back(textures[i]);
}
void APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    Record("glBindTexture", {double(target), double(texture)});
}
void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    Record("glTexParameteri", {double(target), double(pname), double(param)});
}
void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type,
                           const GLvoid *pixels)
{
    GlCall &call = Record("glTexImage2D", {double(target), double(level), double(internalFormat),
                                           double(width), double(height), double(border),
                                           double(format), double(type)});
    // GL allows null pixels, to allocate a texture without filling it; the call is then logged
    // with empty data.
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Copy what GL itself would read, rows padded to the unpack alignment in force.
    const size_t alignment = size_t(integerState[GL_UNPACK_ALIGNMENT]);
    const size_t rowBytes = size_t(width) * size_t(ComponentsOf(format));
    // Rounds the row up to a multiple of the alignment. A GL_RGB row of width 3 has 9 bytes, and
    // with alignment 4 the stride is (9 + 3) / 4 * 4 = 12; the copy skips the 3 padding bytes, so
    // data holds 9 bytes per row.
    const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    const unsigned char *bytes = static_cast<const unsigned char *>(pixels);
    for (GLsizei row = 0; row < height; ++row)
        call.data.insert(call.data.end(), bytes + row * stride, bytes + row * stride + rowBytes);
}
void APIENTRY glPixelStorei(GLenum pname, GLint param)
{
    Record("glPixelStorei", {double(pname), double(param)});
    // Without this, glTexImage2D would go on padding rows to the default of 4.
    integerState[pname] = param;
}

// Matrices
void APIENTRY glMatrixMode(GLenum mode)
{
    Record("glMatrixMode", {double(mode)});
    // Kept so that code which saves and restores the matrix mode reads back what it set.
    integerState[GL_MATRIX_MODE] = GLint(mode);
}
void APIENTRY glPushMatrix() { Record("glPushMatrix", {}); }
void APIENTRY glPopMatrix() { Record("glPopMatrix", {}); }
void APIENTRY glLoadIdentity() { Record("glLoadIdentity", {}); }
void APIENTRY glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    Record("glOrtho", {l, r, b, t, n, f});
}
void APIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) { Record("glTranslatef", {x, y, z}); }
void APIENTRY glTranslated(GLdouble x, GLdouble y, GLdouble z)
{
    Record("glTranslated", {x, y, z});
}
void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    Record("glRotatef", {angle, x, y, z});
}

// State
void APIENTRY glEnable(GLenum cap) { Record("glEnable", {double(cap)}); }
void APIENTRY glDisable(GLenum cap) { Record("glDisable", {double(cap)}); }
void APIENTRY glBlendFunc(GLenum s, GLenum d) { Record("glBlendFunc", {double(s), double(d)}); }
// Only logged: no attribute stack is kept, so glPopAttrib leaves integerState as it is.
void APIENTRY glPushAttrib(GLbitfield mask) { Record("glPushAttrib", {double(mask)}); }
void APIENTRY glPopAttrib() { Record("glPopAttrib", {}); }
void APIENTRY glGetIntegerv(GLenum pname, GLint *params)
{
    // The query is logged too. One value is written, and a name that has neither a default nor
    // been set reads as 0.
    Record("glGetIntegerv", {double(pname)});
    *params = integerState.count(pname) ? integerState[pname] : 0;
}

} // extern "C"
