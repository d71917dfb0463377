# One fuzz_target() per target: its fuzz source, then the system sources it exercises.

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

# Outside JSON through the tolerant readers and the compact writer.
fuzz_target(fuzz_json ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_json.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/BDSafe.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)
fuzz_target(fuzz_crypto_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_crypto_decode.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsCrypto.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Random.cpp)
target_link_libraries(fuzz_crypto_decode PRIVATE OpenSSL::Crypto ICU::uc)

# Outside picture bytes through the PNG, JPEG and WebP decoders of the UI stand-in.
fuzz_target(fuzz_image_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_image_decode.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIImage.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/Geometry.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Bundle.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp)
target_link_libraries(fuzz_image_decode PRIVATE PNG::PNG JPEG::JPEG PkgConfig::WEBP ICU::uc ICU::i18n)

# Outside text through line breaking, truncation and UTF-16 range edits.
fuzz_target(fuzz_text_layout ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_layout.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/TextMetrics.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/UTF16.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIFont.cpp)
target_link_libraries(fuzz_text_layout PRIVATE ICU::uc)

# Account records (EC codes, classes, parents) read from arbitrary packets.
fuzz_target(fuzz_account_records ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_account_records.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/SchoolEcCodeInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISContactClassInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISContactParentInfo.cpp ${MIS_CODEC_SOURCES})

# Reply bodies of the sign-in and account commands read from arbitrary packets.
set(MIS_COMMAND_REPLY_SOURCES
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/SignIn/MISUserActiveProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/SignIn/MISUserLoginProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/SignIn/MISClientUpgradeCheckProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/SignIn/MISNewVersionCheckProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/SignIn/MISUserGetBySchoolEcCodeProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Account/MISUserInfoGetProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Account/MISUserInfoUpdateNewProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Account/MISHomePageTopicCountProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Account/MISUserGetAdInfoProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Account/MISPubAccountSearchProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/SchoolEcCodeInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISPubAccountInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISTeachInfo.cpp)
fuzz_target(fuzz_command_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_command_replies.cpp
  ${MIS_COMMAND_REPLY_SOURCES} ${MIS_CODEC_SOURCES})

# Sent-notice list replies read by the application delegate into notices and their
# receivers, and stored.
fuzz_app_target(fuzz_sent_notice_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sent_notice_list.cpp)

# Outside WebP bytes through the image class's decoder.
fuzz_target(fuzz_webp_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_webp_decode.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIImage.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/Geometry.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Bundle.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp)
target_link_libraries(fuzz_webp_decode PRIVATE PNG::PNG JPEG::JPEG PkgConfig::WEBP ICU::uc ICU::i18n)

# Outside text through search, markup, emoji removal, trimming, cutting and pinyin.
fuzz_target(fuzz_text_helpers ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_helpers.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsText.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/MISRegex.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISCommen.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/MISEmoji.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISPinyin.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/MISPinyinTable.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/TextMetrics.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/UTF16.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIFont.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp)
target_link_libraries(fuzz_text_helpers PRIVATE ICU::uc ICU::i18n)

# URLs from partner apps through the app-to-app exchange: sid reading, Base64, AES and JSON.
fuzz_target(fuzz_app_exchange ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_app_exchange.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/ZUQClientApi.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/ZUQApiUtil.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/ZUQRequest.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/ZUQResponse.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsCrypto.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Random.cpp)
target_link_libraries(fuzz_app_exchange PRIVATE OpenSSL::Crypto ICU::uc nlohmann_json::nlohmann_json)

set(MIS_JSON_READER_SOURCES
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)

# Packets from the message server through the dispatcher and every process method.
fuzz_app_target(fuzz_packet_dispatch ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_packet_dispatch.cpp)

# JSON replies of the HTTP servers, each through the reader that takes it.
fuzz_app_target(fuzz_partner_auth_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_partner_auth_reply.cpp)
fuzz_app_target(fuzz_popup_ad_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_popup_ad_reply.cpp)
fuzz_app_target(fuzz_sid_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sid_reply.cpp)
fuzz_app_target(fuzz_login_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_login_reply.cpp)
fuzz_target(fuzz_app_detail ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_app_detail.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISAppDetailModel.cpp ${MIS_JSON_READER_SOURCES})
target_link_libraries(fuzz_app_detail PRIVATE nlohmann_json::nlohmann_json)
fuzz_target(fuzz_identities ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_identities.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISMutiIdentifyModel.cpp ${MIS_JSON_READER_SOURCES})
target_link_libraries(fuzz_identities PRIVATE nlohmann_json::nlohmann_json)

# Dates in replies: texts in the app's patterns and millisecond values.
fuzz_app_target(fuzz_reply_dates ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_reply_dates.cpp)

# URLs from outside: avatar texts, and the URLs WeChat returns to the app with.
fuzz_app_target(fuzz_avatar_url ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_avatar_url.cpp)
fuzz_app_target(fuzz_wechat_url ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wechat_url.cpp)
