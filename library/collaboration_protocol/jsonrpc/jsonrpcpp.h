#pragma once

// The JSON-RPC 2.0 value classes and the parser.
#include "collaboration_protocol/jsonrpc/batch.h"
#include "collaboration_protocol/jsonrpc/entity.h"
#include "collaboration_protocol/jsonrpc/error.h"
#include "collaboration_protocol/jsonrpc/exceptions.h"
#include "collaboration_protocol/jsonrpc/id.h"
#include "collaboration_protocol/jsonrpc/json_text.h"
#include "collaboration_protocol/jsonrpc/notification.h"
#include "collaboration_protocol/jsonrpc/parameter.h"
#include "collaboration_protocol/jsonrpc/parser.h"
#include "collaboration_protocol/jsonrpc/request.h"
#include "collaboration_protocol/jsonrpc/response.h"
