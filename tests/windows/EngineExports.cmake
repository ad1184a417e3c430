cmake_minimum_required(VERSION 3.25)
# Checks Engine.dll's export table against the library's public interface: every exported name
# belongs to one of the public classes (members, virtual tables, type information) or is one
# of the public free functions and variables, and every one of those is there. Anything else
# (the free arithmetic operators, internal helpers, runtime code linked in statically) fails.
#   cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DIMAGE=<Engine.dll> -P EngineExports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/PeImage.cmake)

set(classes
    CEng_Point3D CEng_Vector3D CEng_ColorRGB CEng_ColorRGBA CEng_Matrix4X4 CEng_Quaternion
    CEng_Object CEng_Frame CEng_Box CEng_Particle CEng_Particle_System
    CEng_Texture Model MilkshapeModel AnimatedMilkshapeModel Skeleton CEng_Font)
# Plain aggregates without operations: nothing of theirs can be in the table.
set(aggregates CEng_ColorRGB CEng_ColorRGBA)
set(polymorphic CEng_Object CEng_Box CEng_Particle_System Model MilkshapeModel
    AnimatedMilkshapeModel)
set(functions
    Random ComputeCrossProduct ComputeDotProduct ComputeNormal
    LoadTGA LoadUncompressedTGA LoadCompressedTGA LoadGLTexture
    fnEngine SetMessageBoxHandler)
set(variables nEngine)

pe_read(${IMAGE} mangled dlls)
pe_demangle(mangled exports)
list(LENGTH exports count)
message(STATUS "${IMAGE} exports ${count} names")

string(REPLACE ";" "|" class_pattern "${classes}")
string(REPLACE ";" "|" function_pattern "${functions}")
string(REPLACE ";" "|" variable_pattern "${variables}")

set(failures "")
set(seen "")
foreach(name IN LISTS exports)
  if(name MATCHES "^(${class_pattern})::")
    list(APPEND seen "${CMAKE_MATCH_1}")
  elseif(name MATCHES "^(vtable|typeinfo|typeinfo name) for (${class_pattern})$")
    list(APPEND seen "${CMAKE_MATCH_2}" "${CMAKE_MATCH_1} for ${CMAKE_MATCH_2}")
  elseif(name MATCHES "^(${function_pattern})\\(")
    list(APPEND seen "${CMAKE_MATCH_1}")
  elseif(name MATCHES "^(${variable_pattern})$")
    list(APPEND seen "${CMAKE_MATCH_1}")
  else()
    list(APPEND failures "exported but not public: ${name}")
  endif()
endforeach()

foreach(item IN LISTS classes functions variables)
  if(NOT item IN_LIST seen AND NOT item IN_LIST aggregates)
    list(APPEND failures "public but not exported: ${item}")
  endif()
endforeach()
# The TGA readers' char * forms stay beside the const char * ones, for hosts built against them.
foreach(reader LoadTGA LoadUncompressedTGA LoadCompressedTGA)
  foreach(parameter "char" "char const")
    if(NOT exports MATCHES "${reader}\\(CEng_Texture\\*, ${parameter}\\*[,)]")
      list(APPEND failures "not exported: ${reader} taking ${parameter} *")
    endif()
  endforeach()
endforeach()
foreach(class IN LISTS polymorphic)
  if(NOT "vtable for ${class}" IN_LIST seen)
    list(APPEND failures "virtual table not exported: ${class}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n  " report "${failures}")
  message(FATAL_ERROR "Engine export table:\n  ${report}")
endif()
