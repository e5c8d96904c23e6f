#pragma once

// Test harness of the protocol library, for its own tests and those of its modules.
//
//   TestPlatform   a Platform with hand-ticked timers (advance, fireTimer) and captured log lines
//   MemoryChannel  a MessageChannel that queues what it sends; deliver() hands a frame in
//   MemoryLink     joins two channels; pump() delivers queued frames both ways until silence
//   SenderApp      the sender's handlers: logs in, connects and sets up the optional modules
//   ReceiverApp    the receiver's handlers: asks for and checks the login code, accepts, answers
//   RecordingHandlers  all three handler interfaces of an engine, recording every call and record
//   EnginePair     a client-role and a server-role engine joined by a link; bringToWork() takes
//                  both to the state Work, negotiateModules() runs module sync and setup
//   SingleEngine   one engine, fed frame by frame; moveTo() raises the events up to a state
//
// Frames are never delivered from inside a send: the state machine holds its mutex while its
// handlers send, so a synchronous loopback would re-enter it.

#include "tests/library/collaboration_protocol/harness/engine_pair.h"
#include "tests/library/collaboration_protocol/harness/memory_channel.h"
#include "tests/library/collaboration_protocol/harness/session_apps.h"
#include "tests/library/collaboration_protocol/harness/single_engine.h"
#include "tests/library/collaboration_protocol/harness/test_platform.h"
