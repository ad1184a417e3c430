# `dist` gathers the Windows deliverables into one directory a Windows user can take away:
# Engine.dll, its import library and its headers (include/Engine/...), server.exe and, where
# it is built, lobby-client.exe. Everything is rebuilt first; old contents are removed.
set(GAMEKIT_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/windows-x86 CACHE PATH "Where `dist` puts the Windows deliverables")

set(dist_files $<TARGET_FILE:Engine> $<TARGET_LINKER_FILE:Engine>)
set(dist_targets Engine)
foreach(program server lobby-client)
  if(TARGET ${program})
    list(APPEND dist_files $<TARGET_FILE:${program}>)
    list(APPEND dist_targets ${program})
  endif()
endforeach()

# The public headers, as the install step puts them; commas keep the list one argument.
string(REPLACE ";" "," dist_headers "${ENGINE_PUBLIC_HEADERS}")

add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${GAMEKIT_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAMEKIT_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${dist_files} ${GAMEKIT_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/Engine
            -DHEADERS=${dist_headers}
            -DDESTINATION=${GAMEKIT_DIST_DIR}/include
            -P ${PROJECT_SOURCE_DIR}/cmake/CopyHeaders.cmake
    COMMENT "Gathering the Windows deliverables in ${GAMEKIT_DIST_DIR}"
    VERBATIM)
add_dependencies(dist ${dist_targets})
