fuzz_target(fuzz_json fuzz_json.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/BDSafe.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)
