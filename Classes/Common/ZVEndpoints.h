/*
 * Gives each service path a compile-time name, so that callers such as ZVHeartBeat pass a constant
 * to ZVApiCall instead of spelling the text. Each constant is a view of a string literal, which
 * lives as long as the process, so copying one is cheap and leaves nothing to free. The two arrays
 * at the end gather these same constants for code that has to go through them as a group. No path
 * starts with a slash, so the separator after the base URL has to come from elsewhere.
 */
#pragma once

#include <QLatin1StringView>

#include <array>

// Every service endpoint the client calls, as a path under the API base URL (ZVConfig::apiUrl).
// The case of the first segment differs between endpoints and is part of the path.
namespace ZVEndpoints {

inline constexpr QLatin1StringView chat { "Api/chat" };
inline constexpr QLatin1StringView chat_info { "Api/chat_info" };
inline constexpr QLatin1StringView coins_by_uid { "Api/coins_by_uid" };
inline constexpr QLatin1StringView complain_user { "Api/complain_user" };
// The constant's name repeats only the last segment, so the first one can't be worked out from it:
// this path starts with "api", the next with "Api". Copy the text exactly when adding or moving an
// entry.
inline constexpr QLatin1StringView dating_agree { "api/dating_agree" };
inline constexpr QLatin1StringView dating_event_ask { "Api/dating_event_ask" };
inline constexpr QLatin1StringView dating_failByAsk { "api/dating_failByAsk" };
inline constexpr QLatin1StringView dating_failByRecv { "Api/dating_failByRecv" };
inline constexpr QLatin1StringView dating_finish { "api/dating_finish" };
inline constexpr QLatin1StringView dating_refuse { "api/dating_refuse" };
inline constexpr QLatin1StringView dating_start { "api/dating_start" };
inline constexpr QLatin1StringView event_info { "Api/event_info" };
inline constexpr QLatin1StringView feedback { "Api/feedback" };
inline constexpr QLatin1StringView friend_del { "Api/friend_del" };
inline constexpr QLatin1StringView friend_list { "Api/friend_list" };
inline constexpr QLatin1StringView friend_new { "Api/friend_new" };
inline constexpr QLatin1StringView get_chongzhi_type { "Api/get_chongzhi_type" };
inline constexpr QLatin1StringView get_last_version { "api/get_last_version" };
inline constexpr QLatin1StringView get_message { "Api/get_message" };
inline constexpr QLatin1StringView is_friend { "Api/is_friend" };
// ZVHeartBeat polls this one while a user is logged in, sending `uid` and `sn`, and reads
// `user_msg` from the reply.
inline constexpr QLatin1StringView message_push { "api/message_push" };
inline constexpr QLatin1StringView pay { "Api/pay" }; // a web page opened with its own query
inline constexpr QLatin1StringView photo_delete { "Api/photo_delete" };
inline constexpr QLatin1StringView photo_load { "Api/photo_load" };
// Being in the uploads list doesn't make a request an upload: ZVHTTPRequest adds the "file" part
// and the longer time-out when its upload data is not empty, whatever the path.
inline constexpr QLatin1StringView photo_upload { "Api/photo_upload" };
inline constexpr QLatin1StringView report_new { "Api/report_new" };
inline constexpr QLatin1StringView set_push_msg { "api/set_push_msg" };
inline constexpr QLatin1StringView update_profile { "Api/update_profile" };
inline constexpr QLatin1StringView upload_common_image { "api/upload_common_image" };
inline constexpr QLatin1StringView upload_image { "Api/upload_image" };
inline constexpr QLatin1StringView user_check { "Api/user_check" };
inline constexpr QLatin1StringView user_dating_me { "Api/user_dating_me" };
inline constexpr QLatin1StringView user_info { "Api/user_info" };
inline constexpr QLatin1StringView user_login { "Api/user_login" };
inline constexpr QLatin1StringView user_my_dating { "Api/user_my_dating" };
inline constexpr QLatin1StringView user_near { "Api/user_near" };
inline constexpr QLatin1StringView user_new { "Api/user_new" };
inline constexpr QLatin1StringView user_pwd { "Api/user_pwd" };
inline constexpr QLatin1StringView user_sms { "Api/user_sms" };
inline constexpr QLatin1StringView user_update { "Api/user_update" };

// Image uploads: sent with a "file" part and the longer time-out.
inline constexpr std::array uploads { photo_upload, upload_common_image, upload_image };

// Kept by hand in the order of the declarations above. The array's size is deduced from this list,
// so a constant left out still compiles and is simply missing for whoever walks the array.
inline constexpr std::array all { chat, chat_info, coins_by_uid, complain_user, dating_agree, dating_event_ask,
    dating_failByAsk, dating_failByRecv, dating_finish, dating_refuse, dating_start, event_info, feedback, friend_del,
    friend_list, friend_new, get_chongzhi_type, get_last_version, get_message, is_friend, message_push, pay,
    photo_delete, photo_load, photo_upload, report_new, set_push_msg, update_profile, upload_common_image, upload_image,
    user_check, user_dating_me, user_info, user_login, user_my_dating, user_near, user_new, user_pwd, user_sms,
    user_update };

} // namespace ZVEndpoints
