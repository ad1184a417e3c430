// obj2ms3d: converts a Wavefront OBJ model with its MTL materials into an MS3D file (version 4)
// that the engine's model loader reads. Polygons are fanned into triangles; each OBJ group
// (o/g) with each material it uses becomes one MS3D group; texture names are written relative
// to the model file, in the ".\name" form that the loader resolves against the model's folder,
// or, on request, relative to the folder the loading program runs in.
// MS3D stores t from the top of the image, so t is written as 1 - v.
#include "ToolCommandLine.h"

#include <Engine/assets/ImageDecoder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Printed to stdout by --help. The keywords listed here are the ones that ObjReader::Handle and
// ReadMaterialLibrary compare against, so a keyword added there has to be added here by hand.
const char Usage[] =
    "Usage: obj2ms3d [--relative-to DIR] INPUT.obj OUTPUT.ms3d\n"
    "Converts a Wavefront OBJ model and its MTL materials into an MS3D model file.\n"
    "\n"
    "Reads v, vt, vn, f (triangles and polygons; negative indices count back from the\n"
    "last element), o and g groups, usemtl and mtllib; from the MTL files Ka, Kd, Ks,\n"
    "Ke, Ns, d and map_Kd. Each group gets one MS3D group per material it uses.\n"
    "Textures may be PNG, JPEG, BMP or TGA images; one the engine will not load is\n"
    "named in a warning.\n"
    "\n"
    "  --relative-to DIR  write texture names relative to DIR, the folder the program\n"
    "                     that loads the model runs in, instead of relative to\n"
    "                     OUTPUT's folder (as \".\\name\")\n"
    "  --help             show this text\n";

// ---- The model as the MS3D file holds it -------------------------------------------------

struct Vec3
{
    float x, y, z;
};

// One MTL material. The defaults stand for whatever the MTL file leaves out: newmtl starts from a
// fresh Material and each later statement overwrites one field. The fourth element of each colour
// is not what reaches the file, since WriteColour writes opacity in its place.
struct Material
{
    std::string name;
    std::array<float, 4> ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::array<float, 4> diffuse{0.8f, 0.8f, 0.8f, 1.0f};
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    float opacity = 1.0f;
    fs::path texture; // where the texture is, as seen from the current directory
};

// A triangle carries its own normals and texture coordinates per corner, while positions are
// shared through 0-based indices into Model::vertices. That is why vertices need not be split
// where two faces meet with different normals.
struct Triangle
{
    std::array<int, 3> vertices;
    std::array<Vec3, 3> normals;
    std::array<float, 3> s;
    std::array<float, 3> t; // as stored: 1 - v
    int group;
};

// Membership is held twice: this list holds indices into Model::triangles, and each of those
// triangles names this group in its group field. AddTriangle sets both together, and both are
// written to the file.
struct Group
{
    std::string name;
    int material; // index into Model::materials, -1 for none
    std::vector<int> triangles;
};

// The parts refer to each other by position in these vectors, so elements are appended and never
// removed or reordered once something points at them.
struct Model
{
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
};

// A problem with the input or the output that the user can act on. It is thrown from any depth and
// ends in the catch block of main, which prints the text as it is.
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// ---- Reading OBJ and MTL text ------------------------------------------------------------

std::string Trim(const std::string &text)
{
    // The carriage return counts as a blank so that files with CRLF line ends read the same
    // everywhere. An all-blank text must return early, because substr throws when given npos as
    // its start.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// One statement: its keyword, the words after it and the raw rest of the line (for names,
// which may contain blanks).
struct Statement
{
    std::string keyword;
    std::vector<std::string> words;
    std::string rest;
};

// Cuts a line at the first '#', then splits it twice, into words and into raw text. "usemtl dark
// oak # old" gives the keyword "usemtl", the words "dark" and "oak", and the rest "dark  oak" with
// both blanks kept. A blank or comment-only line gives an empty keyword, which both readers skip.
Statement Split(const std::string &line)
{
    Statement statement;
    const std::string text = Trim(line.substr(0, line.find('#')));
    std::istringstream stream(text);
    stream >> statement.keyword;
    for (std::string word; stream >> word;)
        statement.words.push_back(word);
    // The text is already trimmed, so the keyword starts at offset 0 and its length is where the
    // rest begins.
    statement.rest = Trim(text.substr(statement.keyword.size()));
    return statement;
}

// Reads a text file line by line, prefixing every error with the file and line number.
class LineReader
{
public:
    explicit LineReader(const fs::path &path) : path(path), stream(path)
    {
        if (!stream)
            throw ConversionError("cannot open " + path.string());
    }

    // Returns false at the end of the file and leaves the statement as it was.
    bool Next(Statement &statement)
    {
        std::string line;
        if (!std::getline(stream, line))
            return false;
        // Counted before the checks, so that Fail names the line just read, with the first line as
        // 1.
        ++number;
        if (line.find('\0') != std::string::npos)
            Fail("binary data, not OBJ or MTL text");
        statement = Split(line);
        return true;
    }

    [[noreturn]] void Fail(const std::string &message) const
    {
        throw ConversionError(path.string() + ":" + std::to_string(number) + ": " + message);
    }

    // The whole word must be one finite number. "1.5x" fails because parsing stops at the x, and
    // "nan", "inf" and an overflowing "1e999" fail the isfinite test, so none of these gets into
    // the geometry.
    float Number(const std::string &word) const
    {
        char *end = nullptr;
        const float value = std::strtof(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
            Fail("'" + word + "' is not a number");
        return value;
    }

    // The first `count` words as numbers; `least` of them must be present.
    std::vector<float> Numbers(const Statement &statement, std::size_t least,
                               std::size_t count) const
    {
        if (statement.words.size() < least)
            Fail(statement.keyword + " needs at least " + std::to_string(least) + " numbers");
        std::vector<float> values;
        // Surplus words are ignored without being parsed: for "v 1 2 3 1.0" the caller asks for 3,
        // so the fourth word is never looked at. The result has between least and count values.
        for (std::size_t i = 0; i < std::min(count, statement.words.size()); ++i)
            values.push_back(Number(statement.words[i]));
        return values;
    }

private:
    fs::path path;
    std::ifstream stream;
    int number = 0;
};

// Ka/Kd/Ks/Ke take r [g b]; a single value stands for a grey.
void ReadColour(const LineReader &reader, const Statement &statement, std::array<float, 4> &colour)
{
    // With two values the test for exactly three fails, so the first one is used for all three
    // channels. The alpha element is left alone.
    const std::vector<float> values = reader.Numbers(statement, 1, 3);
    for (int i = 0; i < 3; ++i)
        colour[i] = values.size() == 3 ? values[i] : values[0];
}

// map_Kd may put options (-s 1 1 1, -clamp on, ...) before the file name, which then is the
// last word; without options the whole rest of the line is the name. Files written on Windows
// may separate folders with '\', which is '/' everywhere else.
std::string TextureName(const Statement &statement)
{
    std::string name = !statement.words.empty() && statement.words.front()[0] == '-'
                           ? statement.words.back()
                           : statement.rest;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// OBJ shininess runs from 0 to 1000, OpenGL's from 0 to 128.
float GlShininess(float objShininess)
{
    // 500 becomes 64 and 1000 becomes 128; anything beyond, such as 2000, is held at 128, and
    // negative values at 0.
    return std::clamp(objShininess * 0.128f, 0.0f, 128.0f);
}

// Adds the materials of one MTL file to a library that all mtllib files of a model share. A name
// defined again, in the same file or a later one, replaces the earlier definition completely.
void ReadMaterialLibrary(const fs::path &path, std::map<std::string, Material> &library)
{
    LineReader reader(path);
    // The material that the following statements fill in, null until the first newmtl. It points
    // into the map, which is sound because inserting into a std::map does not move its existing
    // elements.
    Material *material = nullptr;
    for (Statement statement; reader.Next(statement);)
    {
        const std::string &keyword = statement.keyword;
        if (keyword == "newmtl")
        {
            if (statement.rest.empty())
                reader.Fail("newmtl needs a name");
            // Creates the entry or finds the existing one; the assignment after it then resets all
            // fields, so a redefinition inherits nothing from the first.
            material = &library[statement.rest];
            *material = Material{};
            material->name = statement.rest;
            continue;
        }
        // Unknown keywords are dropped before the check for a current material, so they may stand
        // ahead of the first newmtl without causing an error. A keyword added to the chain below
        // must be added to this list too, or it never gets there; the chain's last two branches
        // take whatever is left to be map_Kd.
        if (keyword.empty() ||
            (keyword != "Ka" && keyword != "Kd" && keyword != "Ks" && keyword != "Ke" &&
             keyword != "Ns" && keyword != "d" && keyword != "map_Kd"))
            continue;
        if (!material)
            reader.Fail(keyword + " before any newmtl");
        if (keyword == "Ka")
            ReadColour(reader, statement, material->ambient);
        else if (keyword == "Kd")
            ReadColour(reader, statement, material->diffuse);
        else if (keyword == "Ks")
            ReadColour(reader, statement, material->specular);
        else if (keyword == "Ke")
            ReadColour(reader, statement, material->emissive);
        else if (keyword == "Ns")
            material->shininess = GlShininess(reader.Numbers(statement, 1, 1)[0]);
        else if (keyword == "d")
            material->opacity = std::clamp(reader.Numbers(statement, 1, 1)[0], 0.0f, 1.0f);
        else if (TextureName(statement).empty())
            reader.Fail("map_Kd needs a file name");
        else
            material->texture = (path.parent_path() / TextureName(statement)).lexically_normal();
    }
}

// One corner of a face after its OBJ indices have been resolved: 0-based and already checked
// against the number of elements read so far.
struct Corner
{
    int position;
    int texcoord; // -1 when absent
    int normal;   // -1 when absent
};

// Builds a Model in one pass over the OBJ text. The group and material names act as current state
// that o, g and usemtl change and that the next face picks up; material names are turned into
// indices only after the last line.
class ObjReader
{
public:
    explicit ObjReader(const fs::path &path) : path(path) {}

    // Meant to be called once per reader: the model is moved out at the end, and the names and
    // indices gathered on the way are not reset.
    Model Read()
    {
        LineReader reader(path);
        for (Statement statement; reader.Next(statement);)
            Handle(reader, statement);
        if (model.triangles.empty())
            throw ConversionError(path.string() +
                                  (statements == 0 ? ": not an OBJ model (no OBJ statement in it)"
                                                   : ": the model has no faces"));
        ResolveMaterials();
        // The model is a member, which a plain return would copy.
        return std::move(model);
    }

private:
    // Dispatches one statement. Names of groups and materials are taken from the raw rest of the
    // line, so they may contain blanks, whereas mtllib takes each word as a file name of its own,
    // relative to the OBJ file's folder.
    void Handle(const LineReader &reader, const Statement &statement)
    {
        const std::string &keyword = statement.keyword;
        if (keyword == "v")
        {
            const std::vector<float> xyz = reader.Numbers(statement, 3, 3);
            model.vertices.push_back({xyz[0], xyz[1], xyz[2]});
        }
        else if (keyword == "vt")
        {
            const std::vector<float> uv = reader.Numbers(statement, 1, 2);
            texcoords.push_back({uv[0], uv.size() > 1 ? uv[1] : 0.0f});
        }
        else if (keyword == "vn")
        {
            const std::vector<float> xyz = reader.Numbers(statement, 3, 3);
            normals.push_back({xyz[0], xyz[1], xyz[2]});
        }
        else if (keyword == "f")
            AddFace(reader, statement);
        else if (keyword == "o" || keyword == "g")
            groupName = statement.rest.empty() ? DefaultGroupName : statement.rest;
        else if (keyword == "usemtl")
            materialName = statement.rest;
        else if (keyword == "mtllib")
            for (const std::string &name : statement.words)
                ReadMaterialLibrary(path.parent_path() / name, library);
        else
            // Everything else (s, l, p, curves, ...) does not exist in MS3D and is skipped.
            return;
        // Reached only for recognised keywords, since the last branch returns. Read uses a count
        // of zero to tell a file that is no OBJ at all from a model without faces.
        ++statements;
    }

    // Turns a 1-based or negative OBJ index into a 0-based one. With 8 elements defined, "3" gives
    // 2, "-1" gives 8 - 1 = 7, and "9", "-9" and "0" are refused. The count is the number defined
    // up to this line, so a face cannot refer to elements that come later in the file.
    static int ResolveIndex(const LineReader &reader, const std::string &word, std::size_t count,
                            const char *what)
    {
        char *end = nullptr;
        const long raw = std::strtol(word.c_str(), &end, 10);
        if (end == word.c_str() || *end != '\0')
            reader.Fail("'" + word + "' is not a " + what + " index");
        const long index = raw > 0 ? raw - 1 : long(count) + raw;
        if (raw == 0 || index < 0 || index >= long(count))
            reader.Fail(std::string(what) + " index " + word + " is out of range (" +
                        std::to_string(count) + " defined so far)");
        return int(index);
    }

    // Accepts "v", "v/vt", "v//vn" and "v/vt/vn". "3//5" splits into "3", an empty part and "5",
    // which gives position 2, no texture coordinate and normal 4. A third slash fails before it
    // could index past the parts, and a missing vertex index fails in ResolveIndex.
    Corner ParseCorner(const LineReader &reader, const std::string &word) const
    {
        std::array<std::string, 3> parts;
        std::size_t part = 0;
        for (char c : word)
        {
            if (c != '/')
                parts[part] += c;
            else if (++part == parts.size())
                reader.Fail("'" + word + "' is not a face corner");
        }
        Corner corner{ResolveIndex(reader, parts[0], model.vertices.size(), "vertex"), -1, -1};
        if (!parts[1].empty())
            corner.texcoord =
                ResolveIndex(reader, parts[1], texcoords.size(), "texture coordinate");
        if (!parts[2].empty())
            corner.normal = ResolveIndex(reader, parts[2], normals.size(), "normal");
        return corner;
    }

    // The normalised cross product of the two edges leaving the first corner, so the corner order
    // decides which way it points. For (0,0,0), (1,0,0), (0,1,0) the edges are X and Y and the
    // normal is (0,0,1); swapping the last two corners gives (0,0,-1).
    Vec3 FaceNormal(const std::array<Corner, 3> &corners) const
    {
        const Vec3 &a = model.vertices[corners[0].position];
        const Vec3 &b = model.vertices[corners[1].position];
        const Vec3 &c = model.vertices[corners[2].position];
        const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z};
        const Vec3 v{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A degenerate triangle covers no pixels; any unit normal will do.
        if (length == 0.0f)
            return {0.0f, 0.0f, 1.0f};
        return {n.x / length, n.y / length, n.z / length};
    }

    void AddFace(const LineReader &reader, const Statement &statement)
    {
        if (statement.words.size() < 3)
            reader.Fail("a face needs at least 3 corners");
        std::vector<Corner> corners;
        for (const std::string &word : statement.words)
            corners.push_back(ParseCorner(reader, word));
        // Asked for only here, when a face is read, so a group that has no faces never gets into
        // the model.
        const int group = CurrentGroup();
        // Fans around the first corner: corners 0 1 2 3 4 give the triangles 0 1 2, 0 2 3 and 0 3
        // 4. A polygon of n corners makes n - 2 triangles, all with the winding of the polygon.
        for (std::size_t i = 1; i + 1 < corners.size(); ++i)
            AddTriangle({corners[0], corners[i], corners[i + 1]}, group);
    }

    void AddTriangle(const std::array<Corner, 3> &corners, int group)
    {
        Triangle triangle{};
        triangle.group = group;
        const Vec3 flat = FaceNormal(corners);
        for (int k = 0; k < 3; ++k)
        {
            const Corner &corner = corners[k];
            triangle.vertices[k] = corner.position;
            // The choice is made per corner, so a face may mix given normals with the flat one.
            triangle.normals[k] = corner.normal >= 0 ? normals[corner.normal] : flat;
            const std::array<float, 2> uv =
                corner.texcoord >= 0 ? texcoords[corner.texcoord] : std::array<float, 2>{0, 0};
            triangle.s[k] = uv[0];
            // Turns v, counted from the bottom, into t: a v of 0.25 is stored as 0.75. A corner
            // without a texture coordinate has v = 0 and so gets t = 1.
            triangle.t[k] = 1.0f - uv[1];
        }
        // The size before the push is the index the triangle is about to get, so this line has to
        // come first.
        model.groups[group].triangles.push_back(int(model.triangles.size()));
        model.triangles.push_back(triangle);
    }

    // Faces of one OBJ group with one material, wherever they appear, form one MS3D group.
    int CurrentGroup()
    {
        // Both names form the key, so the same group name under two materials gives two MS3D
        // groups of that name, and returning to an earlier pair finds its group again.
        const auto key = std::make_pair(groupName, materialName);
        const auto found = groupIndices.find(key);
        if (found != groupIndices.end())
            return found->second;
        groupIndices[key] = int(model.groups.size());
        // The material stays -1 until ResolveMaterials. The name pushed on the next line must stay
        // in step with this one, as the two vectors are matched by index.
        model.groups.push_back({groupName, -1, {}});
        groupMaterialNames.push_back(materialName);
        return int(model.groups.size()) - 1;
    }

    // Materials are looked up once the whole file is read, so that usemtl may come before
    // mtllib; only the materials that faces use are kept, in order of first use.
    void ResolveMaterials()
    {
        std::map<std::string, int> used;
        for (std::size_t g = 0; g < model.groups.size(); ++g)
        {
            const std::string &name = groupMaterialNames[g];
            // Faces read before any usemtl have no material name, and their group keeps -1.
            if (name.empty())
                continue;
            const auto known = library.find(name);
            if (known == library.end())
                throw ConversionError(path.string() + ": material '" + name +
                                      "' is not defined in any mtllib file");
            // emplace leaves an existing entry alone, so the size passed here counts only for a
            // new name, where it is the index of the push that follows. Groups using red, blue,
            // red produce the materials red (0) and blue (1), and the third group gets 0 again.
            const auto entry = used.emplace(name, int(model.materials.size()));
            if (entry.second)
                model.materials.push_back(known->second);
            model.groups[g].material = entry.first->second;
        }
    }

    // The name for faces that come before any o or g statement, and for those after one without a
    // name.
    static constexpr const char *DefaultGroupName = "default";

    fs::path path;
    Model model;
    std::vector<std::array<float, 2>> texcoords;
    std::vector<Vec3> normals;
    // Everything defined in the MTL files read so far, used or not; ResolveMaterials copies out
    // the ones that groups refer to.
    std::map<std::string, Material> library;
    std::string groupName = DefaultGroupName;
    std::string materialName;
    int statements = 0; // of the kinds read above
    std::map<std::pair<std::string, std::string>, int> groupIndices;
    // The usemtl name of each group, parallel to model.groups.
    std::vector<std::string> groupMaterialNames;
};

// ---- Writing MS3D bytes ------------------------------------------------------------------

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "MS3D floats are IEEE single precision");

constexpr char Identifier[] = "MS3D000000";
constexpr std::int32_t Version = 4;
constexpr std::size_t NameSize = 32;
constexpr std::size_t FileNameSize = 128;
constexpr std::size_t MaxCount = 65535;   // every count is a 16-bit field
// Indices 0 to 127 fit the non-negative half of that byte, which leaves -1 free to mean no
// material.
constexpr std::size_t MaxMaterials = 128; // a group's material index is a signed byte
// The byte pattern of -1, as the bone index is a signed byte.
constexpr std::uint8_t NoBone = 0xFF;
constexpr std::uint8_t SmoothingGroup = 1;
constexpr float AnimationFps = 24.0f;

// Field widths of each record, summed here so that a slip in a writer below shows up as a
// mismatch against the format's record sizes at compile time.
constexpr std::size_t HeaderSize = sizeof(Identifier) - 1 + 4;
constexpr std::size_t VertexRecordSize = 1 + 3 * 4 + 1 + 1;
constexpr std::size_t TriangleRecordSize = 2 + 3 * 2 + 9 * 4 + 3 * 4 + 3 * 4 + 1 + 1;
// 32 for the name, 64 for four colours of four floats, 4 each for shininess and opacity, 1 for the
// mode and 256 for two file names make 361.
constexpr std::size_t MaterialRecordSize = NameSize + 4 * 4 * 4 + 4 + 4 + 1 + 2 * FileNameSize;
constexpr std::size_t GroupRecordSize(std::size_t triangles)
{
    return 1 + NameSize + 2 + 2 * triangles + 1;
}
static_assert(HeaderSize == 14);
static_assert(VertexRecordSize == 15);
static_assert(TriangleRecordSize == 70);
static_assert(MaterialRecordSize == 361);
static_assert(GroupRecordSize(0) == 36);

// Collects the file in memory, in little-endian order whatever the host's own order is, because
// each value is taken apart by shifting and not by copying its memory.
class ByteWriter
{
public:
    void U8(std::uint8_t value) { bytes.push_back(value); }
    // Keeps only the low 16 bits and does not complain about more, so values have to be checked
    // beforehand; EncodeMs3d does that for the counts, and the indices lie below those counts.
    void U16(std::size_t value)
    {
        bytes.push_back(std::uint8_t(value & 0xFF));
        bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
    }
    void I32(std::int32_t value)
    {
        const auto bits = std::uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t((bits >> shift) & 0xFF));
    }
    void F32(float value)
    {
        // Copies the bit pattern without converting the value: 24.0f is 0x41C00000 and comes out
        // as the bytes 00 00 C0 41.
        std::int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        I32(bits);
    }
    // A NUL-padded text field; callers make sure text leaves room for the NUL.
    void Text(const std::string &text, std::size_t width)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The width must not be smaller than the text, since the subtraction is unsigned and would
        // wrap to a huge count. FitName and TexturePathFor keep their results within the field.
        bytes.insert(bytes.end(), width - text.size(), 0);
    }
    void Raw(const char *text, std::size_t size) { bytes.insert(bytes.end(), text, text + size); }

    std::size_t Size() const { return bytes.size(); }
    const std::vector<std::uint8_t> &Bytes() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
};

// The run-time partner of the size assertions above: those prove that the sums match the format,
// this proves that the writer produced that many bytes. A failure means a mistake in a writer and
// not in the input, hence logic_error.
void CheckRecord(const ByteWriter &out, std::size_t start, std::size_t size)
{
    if (out.Size() - start != size)
        throw std::logic_error("MS3D record written with the wrong size");
}

void CheckCount(std::size_t count, std::size_t limit, const char *what)
{
    if (count > limit)
        throw ConversionError("the model has " + std::to_string(count) + " " + what +
                              "; an MS3D file holds at most " + std::to_string(limit));
}

// Names are only labels, so a long one is shortened rather than refused.
std::string FitName(const std::string &name)
{
    // Leaves at most 31 bytes, so that Text always adds a NUL.
    return name.substr(0, NameSize - 1);
}

// Where texture names are relative to: the model's folder, written in the ".\name" form that
// loaders resolve against it, or the folder a host runs in, written as a plain relative path.
struct TextureBase
{
    fs::path folder;
    bool modelRelative;
};

// '/' inside a name works on every system, '\' only on Windows.
std::string TexturePathFor(const Material &material, const TextureBase &base)
{
    if (material.texture.empty())
        return {};
    // lexically_relative compares the paths as text without looking at the disk, so both sides
    // must be absolute and normalised to share a common beginning.
    const fs::path texture = fs::absolute(material.texture).lexically_normal();
    const fs::path folder =
        fs::absolute(base.folder.empty() ? "." : base.folder).lexically_normal();
    const std::string relative = texture.lexically_relative(folder).generic_string();
    // No relative path exists between different roots, such as two Windows drives, and then the
    // absolute path is stored. Otherwise, for a texture /work/tex/wood.png and the folder
    // /work/out, the relative name is ../tex/wood.png, with ".\" put in front when it is relative
    // to the model.
    const std::string stored = relative.empty()     ? texture.generic_string()
                               : base.modelRelative ? ".\\" + relative
                                                    : relative;
    // Unlike a name, a shortened path would point to another file, so it is refused. 127 bytes is
    // the longest that leaves room for the NUL.
    if (stored.size() >= FileNameSize)
        throw ConversionError("texture path '" + stored + "' is longer than " +
                              std::to_string(FileNameSize - 1) + " bytes");
    return stored;
}

void WriteVertices(ByteWriter &out, const Model &model)
{
    // The format stores with each vertex how many triangle corners use it, so the triangles are
    // counted before the first vertex is written. Vertices that no face uses are written too,
    // because leaving them out would shift the indices of the others.
    std::vector<int> references(model.vertices.size(), 0);
    for (const Triangle &triangle : model.triangles)
        for (int vertex : triangle.vertices)
            ++references[vertex];
    out.U16(model.vertices.size());
    for (std::size_t i = 0; i < model.vertices.size(); ++i)
    {
        const std::size_t start = out.Size();
        out.U8(0); // flags
        out.F32(model.vertices[i].x);
        out.F32(model.vertices[i].y);
        out.F32(model.vertices[i].z);
        out.U8(NoBone);
        // One byte holds the count, so it stops at 255: a vertex used 300 times stores 255 and not
        // the 44 that plain truncation would give.
        out.U8(std::uint8_t(std::min(references[i], 255)));
        CheckRecord(out, start, VertexRecordSize);
    }
}

void WriteTriangles(ByteWriter &out, const Model &model)
{
    out.U16(model.triangles.size());
    for (const Triangle &triangle : model.triangles)
    {
        const std::size_t start = out.Size();
        out.U16(0); // flags
        for (int vertex : triangle.vertices)
            out.U16(std::size_t(vertex));
        for (const Vec3 &normal : triangle.normals)
        {
            out.F32(normal.x);
            out.F32(normal.y);
            out.F32(normal.z);
        }
        for (float s : triangle.s)
            out.F32(s);
        for (float t : triangle.t)
            out.F32(t);
        out.U8(SmoothingGroup);
        // The field is one byte wide, so only the low 8 bits of the index are kept: group 300 is
        // stored as 44. The index lists from WriteGroups hold the full membership.
        out.U8(std::uint8_t(triangle.group & 0xFF));
        CheckRecord(out, start, TriangleRecordSize);
    }
}

void WriteGroups(ByteWriter &out, const Model &model)
{
    out.U16(model.groups.size());
    for (const Group &group : model.groups)
    {
        const std::size_t start = out.Size();
        out.U8(0); // flags
        out.Text(FitName(group.name), NameSize);
        out.U16(group.triangles.size());
        for (int triangle : group.triangles)
            out.U16(std::size_t(triangle));
        // Goes through a signed byte so that -1 becomes 0xFF; CheckCount has already kept real
        // indices at 127 or below.
        out.U8(std::uint8_t(std::int8_t(group.material)));
        CheckRecord(out, start, GroupRecordSize(group.triangles.size()));
    }
}

// Writes the material's opacity as the alpha of the colour; the array's own fourth element is not
// used.
void WriteColour(ByteWriter &out, const std::array<float, 4> &colour, float opacity)
{
    for (int i = 0; i < 3; ++i)
        out.F32(colour[i]);
    out.F32(opacity);
}

void WriteMaterials(ByteWriter &out, const Model &model, const TextureBase &base)
{
    out.U16(model.materials.size());
    for (const Material &material : model.materials)
    {
        const std::size_t start = out.Size();
        out.Text(FitName(material.name), NameSize);
        WriteColour(out, material.ambient, material.opacity);
        WriteColour(out, material.diffuse, material.opacity);
        WriteColour(out, material.specular, material.opacity);
        WriteColour(out, material.emissive, material.opacity);
        out.F32(material.shininess);
        out.F32(material.opacity);
        out.U8(0); // mode
        out.Text(TexturePathFor(material, base), FileNameSize);
        out.Text("", FileNameSize); // alpha map
        CheckRecord(out, start, MaterialRecordSize);
    }
}

// Fixes the section order, which carries no tags or offsets: a reader finds each section only by
// having read the one before it, so the calls below cannot be swapped.
std::vector<std::uint8_t> EncodeMs3d(const Model &model, const TextureBase &base)
{
    // The limits are checked before anything is written, because U16 would cut a count of 65536
    // down to 0 and give a file that looks valid.
    CheckCount(model.vertices.size(), MaxCount, "vertices");
    CheckCount(model.triangles.size(), MaxCount, "triangles");
    CheckCount(model.groups.size(), MaxCount, "groups");
    for (const Group &group : model.groups)
        CheckCount(group.triangles.size(), MaxCount, "triangles in one group");
    CheckCount(model.materials.size(), MaxMaterials, "materials");

    ByteWriter out;
    out.Raw(Identifier, sizeof(Identifier) - 1);
    out.I32(Version);
    CheckRecord(out, 0, HeaderSize);
    WriteVertices(out, model);
    WriteTriangles(out, model);
    WriteGroups(out, model);
    WriteMaterials(out, model, base);
    // A still model: the animation header with no frames and no joints, which readers of
    // the full format expect after the materials.
    out.F32(AnimationFps);
    out.F32(0.0f); // current time
    out.I32(0);    // frames
    out.U16(0);    // joints
    return out.Bytes();
}

// The engine's own image decoder reads each texture, so that the warning says what loading the
// model will find.
void WarnAboutTextures(const Model &model)
{
    // Only materials that faces use are in the model by now, so textures of unused MTL entries are
    // not reported. Nothing here stops the conversion.
    for (const Material &material : model.materials)
    {
        if (material.texture.empty())
            continue;
        const std::string name = material.texture.string();
        if (!fs::exists(material.texture))
        {
            std::fprintf(stderr, "obj2ms3d: warning: texture %s does not exist\n", name.c_str());
            continue;
        }
        std::ifstream in(material.texture, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        DecodedImage image;
        // A read error is reported as such, instead of handing the decoder a partial file and
        // blaming the image.
        const ImageProblem problem =
            in.bad() ? ImageProblem::CannotOpen : DecodeImage(bytes.data(), bytes.size(), image);
        // Only the outcome matters here, so the decoded pixels are released at once.
        if (problem == ImageProblem::None)
            FreeDecodedImage(image);
        else
            std::fprintf(stderr, "obj2ms3d: warning: the engine will not load texture %s: %s\n",
                         name.c_str(), DescribeImageProblem(problem));
    }
}

// Runs the whole conversion. The output is opened only after reading and encoding have succeeded,
// so a bad model or an overlong texture path leaves an existing output file untouched.
void Convert(const fs::path &input, const fs::path &output, const TextureBase &base)
{
    const Model model = ObjReader(input).Read();
    const std::vector<std::uint8_t> bytes = EncodeMs3d(model, base);
    WarnAboutTextures(model);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, and a full disk may show up only then, so the file is
    // closed explicitly before the final check of the stream.
    if (file)
        file.close();
    if (!file)
        throw ConversionError("cannot write " + output.string());
}

const char Program[] = "obj2ms3d";

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> files;
    std::string relativeTo;
    // Options and file names may come in any order. A lone "-" is taken as a file name, because
    // only longer arguments with a leading dash count as options.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--relative-to")
        {
            if (i + 1 == argc)
                return UsageError(Program, "--relative-to needs a folder");
            relativeTo = argv[++i];
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError(Program, "unknown option " + arg);
        else
            files.push_back(arg);
    }
    if (files.size() != 2)
        return UsageError(Program, "needs an input OBJ file and an output MS3D file");
    // Besides ConversionError this also catches the filesystem and logic errors thrown below, so
    // each ends as one line on stderr and exit status 1.
    try
    {
        const fs::path output = files[1];
        // Without --relative-to the base is the output's folder and names get the ".\" form; with
        // it, they are plain paths relative to the given folder.
        Convert(files[0], output,
                relativeTo.empty() ? TextureBase{output.parent_path(), true}
                                   : TextureBase{relativeTo, false});
    }
    catch (const std::exception &error)
    {
        std::fprintf(stderr, "obj2ms3d: %s\n", error.what());
        return 1;
    }
    return 0;
}
