# Script mode (cmake -DSOURCE=<dir> -DHEADERS=<a.h,b/c.h,...> -DDESTINATION=<dir> -P
# CopyHeaders.cmake): copies the listed headers, named relative to SOURCE, into
# DESTINATION/<name of SOURCE>/, keeping their folders, so that hosts include them as
# <Engine/...> exactly as in the source tree.
get_filename_component(name ${SOURCE} NAME)
string(REPLACE "," ";" headers "${HEADERS}")
foreach(header IN LISTS headers)
  get_filename_component(folder ${header} DIRECTORY)
  file(COPY ${SOURCE}/${header} DESTINATION ${DESTINATION}/${name}/${folder})
endforeach()
