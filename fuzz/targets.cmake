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
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIImage.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/ExifOrientation.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/Geometry.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Bundle.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp
  ${CMAKE_SOURCE_DIR}/Platform/NotificationCenter.cpp)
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

# Sent-notice list replies read into notices and their receivers.
fuzz_target(fuzz_sent_notice_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sent_notice_list.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISTipsMessage.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISTipsMessageReceiver.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)

# Outside WebP bytes through the image class's decoder.
fuzz_target(fuzz_webp_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_webp_decode.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/UIImage.cpp ${CMAKE_SOURCE_DIR}/Platform/ui/ExifOrientation.cpp
  ${CMAKE_SOURCE_DIR}/Platform/ui/Geometry.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Bundle.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp
  ${CMAKE_SOURCE_DIR}/Platform/NotificationCenter.cpp)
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

# School-notice reply bodies and the pushed notice read from arbitrary packets.
set(MIS_NOTICE_TREE_SOURCES
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISMasterSchoolGroup.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISMasterClassGroup.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISMasterContact.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISMasterContactProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/BDSafe.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp)
fuzz_target(fuzz_notice_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notice_replies.cpp
  ${MIS_NOTICE_TREE_SOURCES}
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISSendNoticeMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISNoticeMessageListProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISNoticeMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISNoticeSendedMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISNoticeDetailProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Notices/MISDeleteNoticeProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISNoticeMessage.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISNoticeSendedMessage.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISNoticeReceipt.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISByteField.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Clock.cpp ${CMAKE_SOURCE_DIR}/Platform/RunLoop.cpp
  ${MIS_CODEC_SOURCES})

# The notice recipient tree from the notice-contacts service's JSON.
fuzz_target(fuzz_notice_tree_json ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notice_tree_json.cpp
  ${MIS_NOTICE_TREE_SOURCES} ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${MIS_CODEC_SOURCES})

# Received chat bodies and chat message records read from arbitrary packets.
fuzz_target(fuzz_chat_bodies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_chat_bodies.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISPullMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISPushMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISPushChatMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISPushSystemMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISReplyMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISNoticeMessageRepliedProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Chat/MISMessage.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Chat/MISChatMessageContext.cpp ${MIS_CODEC_SOURCES})

# Outside voice bytes: the recorder's CAF walk and encoding, received AMR frames and the
# 3GP boxes some senders wrap them in.
set(MIS_VOICE_SOURCES
  ${CMAKE_SOURCE_DIR}/Classes/Media/Audio/QXAudioFormats.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Media/Audio/QXAudioConvert.cpp)
fuzz_target(fuzz_voice_caf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_caf.cpp ${MIS_VOICE_SOURCES})
target_link_libraries(fuzz_voice_caf PRIVATE PkgConfig::AMRNB)
fuzz_target(fuzz_voice_3gp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_3gp.cpp ${MIS_VOICE_SOURCES})
target_link_libraries(fuzz_voice_3gp PRIVATE PkgConfig::AMRNB)
fuzz_target(fuzz_voice_amr_frames ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_amr_frames.cpp ${MIS_VOICE_SOURCES})
target_link_libraries(fuzz_voice_amr_frames PRIVATE PkgConfig::AMRNB)
fuzz_target(fuzz_wav_file ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wav_file.cpp ${CMAKE_SOURCE_DIR}/Platform/media/WAVFile.cpp)

# Forum replies and both forum notice bodies, with the topic times read as dates.
fuzz_target(fuzz_forum_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_forum_replies.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumRecords.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumListProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumBrowseProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumHomepageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumGetTopicProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISForumPublishCommentProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISNoticeForumCommentProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISNoticeForumTopicProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Forum/MISPullForumNoticeProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Forum/MISForum.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Forum/MISForumTopic.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Forum/MISComment.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsDates.cpp
  ${CMAKE_SOURCE_DIR}/Platform/DateFormatter.cpp ${CMAKE_SOURCE_DIR}/Platform/Calendar.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Bundle.cpp ${CMAKE_SOURCE_DIR}/Platform/Clock.cpp
  ${CMAKE_SOURCE_DIR}/Platform/RunLoop.cpp ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp
  ${MIS_CODEC_SOURCES})
target_link_libraries(fuzz_forum_replies PRIVATE ICU::uc ICU::i18n)

# Outside bytes as the flag file: the property-list reader, a flag read and one written back.
fuzz_target(fuzz_property_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_property_list.cpp
  ${CMAKE_SOURCE_DIR}/Platform/PropertyList.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp)
target_link_libraries(fuzz_property_list PRIVATE PkgConfig::PLIST nlohmann_json::nlohmann_json)

# Stored user rows of any type read back as the current user's loading reads them.
fuzz_target(fuzz_user_rows ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_user_rows.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Store/MISDatabase.cpp ${CMAKE_SOURCE_DIR}/Classes/Store/MISResultSet.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandler.cpp ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandlerSchema.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandlerUser.cpp ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandlerSplash.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandlerChat.cpp ${CMAKE_SOURCE_DIR}/Classes/Store/MISSQLiteHandlerTips.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISMutiIdentifyModel.cpp ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/MISTeachInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Contacts/SchoolEcCodeInfo.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISTipsMessage.cpp ${CMAKE_SOURCE_DIR}/Classes/Data/Notices/MISTipsMessageReceiver.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsCrypto.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/UtilsJSON.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Core/MISJSON.cpp ${CMAKE_SOURCE_DIR}/Classes/Core/TolerantValue.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Log.cpp ${CMAKE_SOURCE_DIR}/Platform/Random.cpp ${CMAKE_SOURCE_DIR}/Platform/Clock.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Keychain.cpp ${CMAKE_SOURCE_DIR}/Platform/Singletons.cpp ${CMAKE_SOURCE_DIR}/Platform/RunLoop.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Paths.cpp ${CMAKE_SOURCE_DIR}/Platform/PropertyList.cpp ${MIS_CODEC_SOURCES})
target_link_libraries(fuzz_user_rows PRIVATE SQLite::SQLite3 OpenSSL::Crypto ICU::uc PkgConfig::PLIST nlohmann_json::nlohmann_json)

# Reply and push bodies of the sending side of chat: acknowledgement, delivery reports,
# group-send status, the second send format, deletion, message settings and flowers.
fuzz_target(fuzz_chat_send_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_chat_send_replies.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/MISProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISSendMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISNoticeMessageSentProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISNoticeMessageReceivedProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISMassMessageStatusProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISChatMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISDeleteMessageProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISGetMessageNoticeTimeProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISGetMessageSmartSilentProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISSafflowerCountProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Protocol/Chat/MISSafflowerRecordsProtocol.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Chat/MISMessageStatus.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Chat/MISSessionPair.cpp
  ${CMAKE_SOURCE_DIR}/Classes/Data/Chat/MISMessage.cpp ${MIS_CODEC_SOURCES})
