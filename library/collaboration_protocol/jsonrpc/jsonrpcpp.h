#pragma once

// The JSON-RPC 2.0 value classes and the parser.
#include "library/collaboration_protocol/jsonrpc/batch.h"
#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/error.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/id.h"
#include "library/collaboration_protocol/jsonrpc/json_text.h"
#include "library/collaboration_protocol/jsonrpc/notification.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"
#include "library/collaboration_protocol/jsonrpc/parser.h"
#include "library/collaboration_protocol/jsonrpc/request.h"
#include "library/collaboration_protocol/jsonrpc/response.h"
