// The mesh model: display-list recording and replay, texture loading and shared release.
#include <Engine/assets/Model.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>

#include <utility>

namespace
{
// True when no other model holds this share; a null share is held by nobody else either.
template <typename T> bool Unshared(const std::shared_ptr<T> &share)
{
    // The count includes the asking model itself, so 1 means it is the last holder and 2 means one
    // copy still needs the data.
    return share.use_count() <= 1;
}

void RecordMaterial(const Model::Material &material)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, material.emissive);
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
    // Both branches set the texture enable, since the state left by the previous mesh would
    // otherwise carry over into this one.
    if (material.textureId != 0)
    {
        glBindTexture(GL_TEXTURE_2D, material.textureId);
        glEnable(GL_TEXTURE_2D);
    }
    else
        glDisable(GL_TEXTURE_2D);
}
} // namespace

Model::Model()
    : listBuilt(false), meshCount(0), meshes(nullptr), materialCount(0), materials(nullptr),
      triangleCount(0), triangles(nullptr), vertexCount(0), vertices(nullptr),
      arraysSharing(std::make_shared<Sharing>())
{
}

// Copies the raw pointers together with both shares, which raises their counts. A source whose
// list is not built yet passes on a null listSharing, so source and copy each record a list of
// their own later.
Model::Model(const Model &other) = default;

Model &Model::operator=(const Model &other)
{
    if (this == &other)
        return *this;
    // What this model alone held would be lost once its pointers are overwritten.
    if (arraysSharing != other.arraysSharing)
        releaseArrays();
    // Compared apart from the arrays, because two models can share arrays and still have separate
    // lists, as when a copy was made before the first Render.
    if (listSharing != other.listSharing)
        releaseList();
    CEng_Object::operator=(other);
    listBuilt = other.listBuilt;
    displayList = other.displayList;
    meshCount = other.meshCount;
    meshes = other.meshes;
    materialCount = other.materialCount;
    materials = other.materials;
    triangleCount = other.triangleCount;
    triangles = other.triangles;
    vertexCount = other.vertexCount;
    vertices = other.vertices;
    // Taking over the shares drops this model's hold on the old ones, so it has to come after the
    // releases above, which read those counts.
    arraysSharing = other.arraysSharing;
    listSharing = other.listSharing;
    return *this;
}

Model::~Model()
{
    // The share members outlive this body, so the counts still include this model.
    releaseArrays();
    releaseList();
}

bool Model::Render()
{
    if (!listBuilt)
        BuildList();
    glCallList(displayList);
    return true;
}

bool Model::BuildList()
{
    displayList = glGenLists(1);
    // A fresh share leaves any copies holding the old list with their own count, now one lower.
    listSharing = std::make_shared<Sharing>();
    glNewList(displayList, GL_COMPILE);
    drawMeshes(vertices, triangles);
    glEndList();
    listBuilt = true;
    return true;
}

void Model::drawMeshes(const Vertex *posedVertices, const Triangle *posedTriangles) const
{
    for (int m = 0; m < meshCount; ++m)
    {
        const Mesh &mesh = meshes[m];
        // A mesh without a material keeps whatever material the previous mesh set.
        if (mesh.materialIndex >= 0)
            RecordMaterial(materials[mesh.materialIndex]);
        else
            glDisable(GL_TEXTURE_2D);
        // The material is recorded before this because GL does not allow binding or enabling
        // textures between glBegin and glEnd.
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < mesh.triangleCount; ++i)
        {
            // Indices are followed unchecked: a triangleIndices entry of 5 picks
            // posedTriangles[5], whose vertexIndices then pick the posedVertices, so whoever fills
            // the arrays must keep both in range.
            const Triangle &triangle = posedTriangles[mesh.triangleIndices[i]];
            for (int k = 0; k < 3; ++k)
            {
                glNormal3fv(triangle.vertexNormals[k]);
                glTexCoord2f(triangle.s[k], triangle.t[k]);
                // glVertex emits the corner with the current normal and texture coordinates, so it
                // comes last.
                glVertex3fv(posedVertices[triangle.vertexIndices[k]].location);
            }
        }
        glEnd();
    }
}

void Model::reloadTextures()
{
    for (int i = 0; i < materialCount; ++i)
    {
        Material &material = materials[i];
        material.textureId = material.textureFile && material.textureFile[0] != '\0'
                                 ? LoadGLTexture(material.textureFile)
                                 : 0;
    }
}

void Model::swapArrays(Model &other)
{
    std::swap(meshCount, other.meshCount);
    std::swap(meshes, other.meshes);
    std::swap(materialCount, other.materialCount);
    std::swap(materials, other.materials);
    std::swap(triangleCount, other.triangleCount);
    std::swap(triangles, other.triangles);
    std::swap(vertexCount, other.vertexCount);
    std::swap(vertices, other.vertices);
    // The share travels with its pointers; otherwise a count would speak for the wrong arrays.
    // Afterwards other's destructor releases the old arrays if no copy holds them.
    std::swap(arraysSharing, other.arraysSharing);
}

void Model::releaseArrays()
{
    // The pointers stay set here, so callers must overwrite them or be finished with the model.
    if (!Unshared(arraysSharing))
        return;
    // Inner allocations go before the arrays that point to them. Null entries of a half-filled
    // array are harmless to delete[].
    for (int m = 0; meshes && m < meshCount; ++m)
        delete[] meshes[m].triangleIndices;
    for (int i = 0; materials && i < materialCount; ++i)
    {
        if (materials[i].textureId != 0)
            glDeleteTextures(1, &materials[i].textureId);
        delete[] materials[i].textureFile;
    }
    meshCount = 0;
    delete[] meshes;
    meshes = nullptr;
    materialCount = 0;
    delete[] materials;
    materials = nullptr;
    triangleCount = 0;
    delete[] triangles;
    triangles = nullptr;
    vertexCount = 0;
    delete[] vertices;
    vertices = nullptr;
}

void Model::releaseList()
{
    // displayList holds no value until listBuilt is true, so that is tested first.
    if (listBuilt && Unshared(listSharing))
        glDeleteLists(displayList, 1);
}
