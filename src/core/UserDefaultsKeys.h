#pragma once

#include <QString>

// The user-defaults keys the app keeps, and the two values of the login state. Each comment
// gives the type stored under the key.

// String: kUserDefaultStateLogin or kUserDefaultStateLogout; absent before the first login.
inline const QString kUDUserLoginState = QStringLiteral("kUDUserLoginState");
inline const QString kUserDefaultStateLogin = QStringLiteral("kUserDefaultStateLogin");
inline const QString kUserDefaultStateLogout = QStringLiteral("kUserDefaultStateLogout");
// Data: the keyed archive of the "JSESSIONID=..." cookie text; the empty string after a logout.
inline const QString kUserDefaultsCookie = QStringLiteral("kUserDefaultsCookie");
// String: the chat token of the logged-in customer.
inline const QString kIMToken = QStringLiteral("kIMToken");
// Boolean: set while the last chat token request got no answer, which is no reason to keep the
// chat off.
inline const QString kIMTokenRequestUnanswered = QStringLiteral("kIMTokenRequestUnanswered");
// Boolean: whether the next login asks the server for the chosen community's chat message.
inline const QString kLoginButAndShouldNotToChooseCommunity =
    QStringLiteral("kLoginButAndShouldNotToChooseCommunity");
// Boolean: the first-launch guide has been finished.
inline const QString kUDKeyBeenInstallApp = QStringLiteral("kUDKeyBeenInstallApp");
// Integer: the id after which system messages count as new; 0, its first value, after a logout.
inline const QString kUDKeyLastMessageID = QStringLiteral("kUDKeyLastMessageID");
// String: the chosen 12-digit county code; its first 8 characters are the city code.
inline const QString kUDKeyCurrentCountyId = QStringLiteral("kUDKeyCurrentCountyId");
// String: id of the chosen community.
inline const QString kUDKeyCurrentDistrictId = QStringLiteral("kUDKeyCurrentDistrictId");
// String: name of the chosen community.
inline const QString kUDKeyCurrentDistrictName = QStringLiteral("kUDKeyCurrentDistrictName");
// String of digits: id of the chosen community (the same value as kUDKeyCurrentDistrictId).
inline const QString kSelectdCommunityId = QStringLiteral("selectdCommunityId");
// String: name of the chosen community.
inline const QString kSelectdCommunityName = QStringLiteral("selectdCommunityName");
// String: the notice of the chosen community; absent when it has none.
inline const QString kSelectedCommunityNotice = QStringLiteral("selectedCommunityNotice");
// String of digits: id of the chosen community's store.
inline const QString kFPShopId = QStringLiteral("FPShopId");
// String of digits: id of the community whose store kFPShopId and the store archive hold; absent
// where a version that did not keep it saved the store.
inline const QString kFPShopCommunityId = QStringLiteral("FPShopCommunityId");
// String: the token of the county and store archives staged for the community and store these
// settings name, while they are being moved in place; the start finishes the move.
inline const QString kUDKeyStagedCommunityArchives = QStringLiteral("kUDKeyStagedCommunityArchives");
// String: URL prefix of server images.
inline const QString kVLImagePrefix = QStringLiteral("vlImagePrefix");
// String: the chat service's app key; the kit's own key when absent.
inline const QString kIMAppKey = QStringLiteral("kIMAppKey");
