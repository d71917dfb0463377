fuzz_target(fuzz_json fuzz_json.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/BDSafe.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)
fuzz_target(fuzz_crypto_decode fuzz_crypto_decode.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsCrypto.cpp)
target_link_libraries(fuzz_crypto_decode PRIVATE OpenSSL::Crypto ICU::uc)
