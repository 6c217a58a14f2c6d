# The sprite atlas drawn at build time beside the executable, and installed with the content, so that a
# first start in a fresh data folder reads it back instead of drawing every sprite on the start path. A
# cross or browser build cannot run the tool; its game draws the atlas at start as before.
if(NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  add_executable(bake_atlas tools/bake_atlas.cpp)
  target_link_libraries(bake_atlas PRIVATE bg_platform blastgrid_warnings)
  file(GLOB_RECURSE _sprite_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/sprites/*.json)
  set(_baked_atlas ${CMAKE_BINARY_DIR}/sprite-atlas.cache)
  add_custom_command(OUTPUT ${_baked_atlas}
    COMMAND bake_atlas ${CMAKE_SOURCE_DIR}/content/sprites ${CMAKE_BINARY_DIR}
    DEPENDS bake_atlas ${_sprite_files}
    COMMENT "Baking the sprite atlas")
  add_custom_target(baked_atlas ALL DEPENDS ${_baked_atlas})
  add_dependencies(blastgrid baked_atlas)
  install(FILES ${_baked_atlas} DESTINATION ${BLASTGRID_CONTENT_INSTALL_DIR})
endif()
