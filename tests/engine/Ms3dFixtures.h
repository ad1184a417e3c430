// Small MS3D fixtures shared by the model tests, and the helpers that turn them into models
// and scratch files.
#pragma once

#include "Ms3dWriter.h"
#include "ScratchPath.h"

#include <Engine/assets/MilkshapeModel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline bool Parse(MilkshapeModel &model, const Ms3dModel &file,
                  const char *filename = "models/model.ms3d")
{
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    return model.parseModelData(bytes.data(), bytes.size(), filename);
}

inline Ms3dTriangle FlatTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    Ms3dTriangle triangle;
    const std::uint16_t corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
    {
        triangle.vertexIndices[k] = corners[k];
        triangle.vertexNormals[k][2] = 1;
    }
    return triangle;
}

// Two unit squares side by side in z = 0 covering x and y from -1 to 1: the left one (group
// "left", triangles 0 and 1) with material 0, the right one ("right", triangles 2 and 3) with
// material 1. Each square spans its whole texture, stored t being 0 at the top.
inline Ms3dModel TwoSquares()
{
    Ms3dModel model;
    const float corners[6][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto &corner : corners)
    {
        Ms3dVertex vertex;
        vertex.location[0] = corner[0];
        vertex.location[1] = corner[1];
        model.vertices.push_back(vertex);
    }
    const std::uint16_t triangles[4][3] = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    for (int i = 0; i < 4; ++i)
    {
        Ms3dTriangle triangle = FlatTriangle(triangles[i][0], triangles[i][1], triangles[i][2]);
        const float squareLeft = i < 2 ? -1 : 0;
        for (int k = 0; k < 3; ++k)
        {
            const float *location = model.vertices[triangles[i][k]].location;
            triangle.s[k] = location[0] - squareLeft;
            triangle.t[k] = location[1] > 0 ? 0 : 1;
        }
        model.triangles.push_back(triangle);
    }
    model.groups = {{"left", {0, 1}, 0}, {"right", {2, 3}, 1}};
    Ms3dMaterial red;
    red.name = "red";
    red.emissive[0] = 0.5f;
    red.emissive[3] = 1;
    red.diffuse[3] = 1;
    Ms3dMaterial textured;
    textured.name = "textured";
    for (float &component : textured.emissive)
        component = 1;
    textured.diffuse[3] = 1;
    model.materials = {red, textured};
    return model;
}
