#pragma once

#include "platform/HttpClient.h"

#include <optional>

class QNetworkReply;

// Why a finished reply may not be read: a status outside 200–299 (redirects included), an abort,
// reported as `abortKind`, or a transport error. Nothing when its body may be read.
std::optional<HttpError> replyFailure(QNetworkReply* reply, HttpError::Kind abortKind);
