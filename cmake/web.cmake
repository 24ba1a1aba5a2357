# The WebAssembly build (emscripten; scripts/web runs it). The game's error paths throw, so exceptions stay
# on. The frame loop hands control back to the browser every frame through Asyncify (device/frame_wait.h),
# which keeps the loop as the host build runs it instead of turning it inside out into a per-frame callback.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# stackfort_web_executable(target): what the page needs linked into the game: WebGL 2 as GLES 3, the
# content and the font packed beside it (loaded into the in-memory file system before main), the saves'
# folder in IndexedDB (web/pre.js; the file system reachable from the page for the browser check), and
# stacks deep enough for the game's frames.
function(stackfort_web_executable target)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 -sSTACK_SIZE=2097152
    -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=134217728 -sFORCE_FILESYSTEM -lidbfs.js
    -sEXPORTED_RUNTIME_METHODS=FS
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font}@${font}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)
endfunction()
