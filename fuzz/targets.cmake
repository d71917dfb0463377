# One fuzz_app_target() per target: each reads outside bytes through the app's own
# classes, linked from the one instrumented build of the app (mis and platform).

# Transport and packets: random bytes in random chunk sizes through the frame cutter and
# frame decryption; random reads over random packets through the bounds-checked reader;
# whole packets through the dispatcher and every handler it calls.
fuzz_app_target(fuzz_frame_cutter ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_frame_cutter.cpp)
fuzz_app_target(fuzz_packet_reader ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_packet_reader.cpp)
fuzz_app_target(fuzz_packet_dispatch ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_packet_dispatch.cpp)

# Reply and push bodies of the command families read from arbitrary packets (the three
# contact list bodies among them).
fuzz_app_target(fuzz_account_records ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_account_records.cpp)
fuzz_app_target(fuzz_command_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_command_replies.cpp)
fuzz_app_target(fuzz_chat_bodies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_chat_bodies.cpp)
fuzz_app_target(fuzz_chat_send_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_chat_send_replies.cpp)
fuzz_app_target(fuzz_forum_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_forum_replies.cpp)
fuzz_app_target(fuzz_favorite_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_favorite_replies.cpp)
fuzz_app_target(fuzz_notice_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notice_replies.cpp)
fuzz_app_target(fuzz_contact_lists ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_contact_lists.cpp)
fuzz_app_target(fuzz_contact_phonebook_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_contact_phonebook_replies.cpp)

# Outside JSON: the tolerant readers, the notice recipient tree (read, and stored and
# rebuilt by the notice handler), and the HTTP replies
# (partner authorisation, pop-up ad, session id, login, app detail, identities, dates,
# the sent-notice list read and stored by the application delegate).
fuzz_app_target(fuzz_json ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_json.cpp)
fuzz_app_target(fuzz_notice_tree_json ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notice_tree_json.cpp)
fuzz_app_target(fuzz_notice_contacts_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notice_contacts_reply.cpp)
fuzz_app_target(fuzz_partner_auth_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_partner_auth_reply.cpp)
fuzz_app_target(fuzz_popup_ad_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_popup_ad_reply.cpp)
fuzz_app_target(fuzz_sid_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sid_reply.cpp)
fuzz_app_target(fuzz_login_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_login_reply.cpp)
fuzz_app_target(fuzz_app_detail ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_app_detail.cpp)
fuzz_app_target(fuzz_identities ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_identities.cpp)
fuzz_app_target(fuzz_reply_dates ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_reply_dates.cpp)
fuzz_app_target(fuzz_sent_notice_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_sent_notice_list.cpp)
# The splash page's advert reply, read by the page.
fuzz_app_target(fuzz_splash_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_splash_reply.cpp)
# Values the eye-care lamp sends on each characteristic, and command hex texts.
fuzz_app_target(fuzz_lamp_replies ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_lamp_replies.cpp)

# URLs and texts from outside: partner-app exchange URLs, avatar and WeChat return URLs,
# Base64 and AES, and the text helpers (search, markup, emoji, trimming, cutting, pinyin)
# with line breaking and truncation.
fuzz_app_target(fuzz_app_exchange ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_app_exchange.cpp)
fuzz_app_target(fuzz_avatar_url ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_avatar_url.cpp)
fuzz_app_target(fuzz_wechat_url ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wechat_url.cpp)
fuzz_app_target(fuzz_crypto_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_crypto_decode.cpp)
fuzz_app_target(fuzz_text_helpers ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_helpers.cpp)
fuzz_app_target(fuzz_text_layout ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_layout.cpp)
# The composer's comment and body cuts: whole characters, within the limits.
fuzz_app_target(fuzz_text_limits ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_text_limits.cpp)

# Chat rows: message contents (text with its links and markup, flowers, pictures, news
# templates) laid out by the message bubble.
fuzz_app_target(fuzz_message_views ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_message_views.cpp)
# A pushed news item's content of any size (scripts/fuzz lets it reach 16 MB) read through
# the chat message record, which keeps its first articles, and laid out as each card.
fuzz_app_target(fuzz_news_record ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_news_record.cpp)

# Files: pictures (PNG, JPEG with its EXIF orientation, WebP), flag files (property
# lists) and stored user rows.
fuzz_app_target(fuzz_image_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_image_decode.cpp)
fuzz_app_target(fuzz_webp_decode ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_webp_decode.cpp)
# A picture reply through the image loader: progress, decoding, the cache and the view.
fuzz_app_target(fuzz_image_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_image_reply.cpp)
fuzz_app_target(fuzz_property_list ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_property_list.cpp)
fuzz_app_target(fuzz_user_rows ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_user_rows.cpp)

# Voice: the recorder's CAF walk and encoding, received AMR frames, the 3GP boxes some
# senders wrap them in, and WAV files.
fuzz_app_target(fuzz_voice_caf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_caf.cpp)
fuzz_app_target(fuzz_voice_3gp ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_3gp.cpp)
fuzz_app_target(fuzz_voice_amr_frames ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_voice_amr_frames.cpp)
fuzz_app_target(fuzz_wav_file ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_wav_file.cpp)

# Web pages: a page's share answer and title read by the browser, and the settings
# texts written into the page bridge's user-info tokens.
fuzz_app_target(fuzz_page_bridge ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_page_bridge.cpp)
# Deep and large pages (a short unit repeated to 128 KB) through the nesting scan and
# the HTML reading of the web view.
fuzz_app_target(fuzz_web_document_deep ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_web_document_deep.cpp)

# The notice recipient tree: a notice-contacts reply through the notice handler, then the
# selection's build and a run of expand, collapse and check steps.
fuzz_app_target(fuzz_recipient_tree ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_recipient_tree.cpp)

# The person picker and the contacts page: outside pinyin and shown names into their
# letter sections and through their folded search.
fuzz_app_target(fuzz_contact_sections ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_contact_sections.cpp)

# Outside names and comment texts through a forum comment's line markup, the rich-text
# label's parser and the comment block's link dispatch.
fuzz_app_target(fuzz_forum_markup ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_forum_markup.cpp)

# Outside bytes as the contact search reply, through the number search page and the
# found-user page it opens.
fuzz_app_target(fuzz_contact_search_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_contact_search_reply.cpp)
# Outside URLs through the web-app browser's load decision (open-app link, pay hand-off)
# and the featured page's hooks.
fuzz_app_target(fuzz_web_hooks ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_web_hooks.cpp)
# Outside bytes as the campus tab's banner reply, into its banner list and carousel.
fuzz_app_target(fuzz_banner_reply ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_banner_reply.cpp)
