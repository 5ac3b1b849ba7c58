# One static library per engine room, from every .cpp under the room's folder (its sub-rooms
# included), linking only the rooms it may use.
#   ferlo_room(ferlo_aligned USES ferlo_image ferlo_decoder ferlo_foundation)
function(ferlo_room target)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "USES")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${room_USES} PRIVATE ferlo_warnings)
endfunction()
