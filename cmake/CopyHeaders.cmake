# Script mode (cmake -DSOURCE=<dir> -DDESTINATION=<dir> -P CopyHeaders.cmake): copies every
# header under SOURCE into DESTINATION/<name of SOURCE>/, keeping the directory layout, so
# that hosts include them as <Engine/...> exactly as in the source tree.
file(COPY ${SOURCE} DESTINATION ${DESTINATION} FILES_MATCHING PATTERN "*.h")
