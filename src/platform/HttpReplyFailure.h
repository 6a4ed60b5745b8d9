#pragma once

#include "platform/HttpClient.h"
#include "platform/NetworkEngine.h"

#include <optional>

// Why a finished reply may not be read: a status outside 200–299 (redirects included), an abort,
// reported as `abortKind`, or a transport error. Nothing when its body may be read.
std::optional<HttpError> replyFailure(const HttpResponse& response, HttpError::Kind abortKind);

// The session of a client that has none yet, made under `owner`; null, with `error` set to a failure
// that names the reason, when the network library cannot be opened.
HttpSession* openHttpSession(const HttpSessionSettings& settings, QObject* owner, HttpError* error);
