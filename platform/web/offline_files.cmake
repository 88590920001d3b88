# SPDX-License-Identifier: MIT
# Writes beside the built index.html what a served page is installed and kept
# offline with: its web app manifest, its icon and its service worker, whose
# cache is named after the three files' contents, so that a changed page is
# a new worker that fetches the new files once on the next visit.
#   cmake -DSOURCE_DIR=<the tree> -DOUTPUT_DIR=<index.html's folder>
#         -DVERSION=<the project's version> -P offline_files.cmake
foreach(variable SOURCE_DIR OUTPUT_DIR VERSION)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "offline_files.cmake: ${variable} is not set")
    endif()
endforeach()
file(COPY_FILE "${SOURCE_DIR}/platform/web/skarvel.webmanifest"
     "${OUTPUT_DIR}/skarvel.webmanifest" ONLY_IF_DIFFERENT)
file(COPY_FILE "${SOURCE_DIR}/resources/skarvel.png" "${OUTPUT_DIR}/skarvel.png"
     ONLY_IF_DIFFERENT)
set(contents "")
foreach(kept index.html skarvel.webmanifest skarvel.png)
    file(SHA256 "${OUTPUT_DIR}/${kept}" hash)
    string(APPEND contents "${hash}")
endforeach()
string(SHA256 hash "${contents}")
string(SUBSTRING "${hash}" 0 16 hash)
set(CACHE_VERSION "${VERSION}-${hash}")
configure_file("${SOURCE_DIR}/platform/web/service_worker.js" "${OUTPUT_DIR}/service-worker.js"
               @ONLY)
