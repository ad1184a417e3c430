// The one header a host includes. Each family header below can also be included alone.
#pragma once

#include <Engine/Export.h>
#include <Engine/platform/MessageBox.h>

// The library's families.
#include <Engine/assets/AnimatedMilkshapeModel.h>
#include <Engine/assets/Font.h>
#include <Engine/assets/MilkshapeModel.h>
#include <Engine/assets/Model.h>
#include <Engine/assets/Skeleton.h>
#include <Engine/assets/Texture.h>
#include <Engine/math/Matrix.h>
#include <Engine/math/Quaternion.h>
#include <Engine/math/Random.h>
#include <Engine/math/Vector.h>
#include <Engine/scene/Box.h>
#include <Engine/scene/Frame.h>
#include <Engine/scene/Object.h>
#include <Engine/scene/ParticleSystem.h>

// Returns 42; lets a host check that it linked the library.
ENGINE_API int fnEngine();
// Starts at 0; the library itself never reads or writes it.
extern ENGINE_API int nEngine;
