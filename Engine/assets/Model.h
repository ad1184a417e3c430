// A triangle mesh held in four flat arrays (vertices, triangles, meshes that group triangles,
// materials) that draws itself by recording its geometry once into a display list and replaying
// it. The arrays are filled by a file-format subclass through loadModelData.
//
// Ownership: a model owns its arrays, each mesh's triangleIndices, each material's textureFile
// and every non-zero material textureId. Copies share all of them (and the display list) with
// their source; the last of the sharing models to be destroyed or assigned over releases them,
// so each is released exactly once. The loader allocates with new[]; code that fills the arrays
// itself must do the same.
#pragma once

#include <Engine/Export.h>
#include <Engine/scene/Object.h>

#include <memory>

class ENGINE_API Model : public CEng_Object
{
public:
    struct Mesh
    {
        int materialIndex;    // into materials; negative: no material
        int triangleCount;    // entries in triangleIndices
        int *triangleIndices; // into triangles
    };

    struct Material
    {
        float ambient[4]; // R, G, B, A
        float diffuse[4];
        float specular[4];
        float emissive[4];
        float shininess;
        unsigned int textureId; // GL texture name, 0 for none
        char *textureFile;      // NUL-terminated path; empty when there is no texture
    };

    struct Triangle
    {
        float vertexNormals[3][3]; // the normal at each corner
        float s[3];                // texture coordinates per corner
        float t[3];
        int vertexIndices[3]; // into vertices
    };

    struct Vertex
    {
        char boneId; // as stored in the file; unused by the library
        float location[3];
    };

    Model();
    Model(const Model &other);
    Model &operator=(const Model &other);
    // Releases what the model owns unless a copy still shares it. Needs the GL context current
    // when the model has textures or a display list.
    virtual ~Model();

    // Records the display list on the first call, replays it on every call. Draws in the
    // current modelview transform; Apply is not called.
    bool Render() override;
    // Fills the arrays from a file; true when the file was read.
    virtual bool loadModelData(const char *filename) = 0;

    // Records every mesh into a new display list, in array order. The list leaves behind the
    // texture enable, binding and material of the last mesh. A list this replaces is not
    // deleted: a host may call this after recreating its context, where the old name no
    // longer belongs to the model.
    bool BuildList();
    // Sets every material's textureId from its textureFile (0 for an empty path or a failed
    // load). Replaced names are not deleted, for the same reason; the display list keeps the
    // names it was recorded with until BuildList runs again.
    void reloadTextures();

    bool listBuilt;
    unsigned int displayList; // unset until the first BuildList
    int meshCount;
    Mesh *meshes;
    int materialCount;
    Material *materials;
    int triangleCount;
    Triangle *triangles;
    int vertexCount;
    Vertex *vertices;

protected:
    // Records every mesh's material and triangles as BuildList does, with these vertices and
    // triangles (vertexCount and triangleCount entries) in place of the model's own.
    void drawMeshes(const Vertex *posedVertices, const Triangle *posedTriangles) const;
    // Exchanges the four arrays (and their sharing) with other's, leaving the display list and
    // everything else in place: a loader fills a scratch model and swaps it in only once the
    // whole file has been accepted, so a refused file leaves this model untouched.
    void swapArrays(Model &other);

private:
    // Marks which models share one set of arrays (and, separately, one display list).
    struct Sharing
    {
    };
    void releaseArrays();
    void releaseList();

    std::shared_ptr<Sharing> arraysSharing;
    std::shared_ptr<Sharing> listSharing;
};
