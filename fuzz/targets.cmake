# One fuzz_target() per target: its fuzz source, then the system sources it exercises.
# scripts/fuzz runs every fuzz_* found at the top of the build folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(MIS_CODEC_SOURCES
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISData.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISMessagePacket.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/xxtea.cpp)

# Random bytes in random chunk sizes through the frame cutter and frame decryption.
fuzz_target(fuzz_frame_cutter ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_frame_cutter.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISFrameCutter.cpp ${MIS_CODEC_SOURCES})

# Random reads over random packets through the bounds-checked reader.
fuzz_target(fuzz_packet_reader ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_packet_reader.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp ${MIS_CODEC_SOURCES})
