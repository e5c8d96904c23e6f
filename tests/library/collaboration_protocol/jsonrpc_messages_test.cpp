// The JSON-RPC 2.0 value classes: reading, refusing and writing back.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/collaboration_protocol/jsonrpc/jsonrpcpp.h"
#include "library/collaboration_protocol/protocol_exceptions.h"

namespace {

using namespace jsonrpcpp;

// Reads each accepted text into an Id, checks the type and both value fields, then writes it back.
// The field that does not belong to the type must hold its default, 0 or the empty string.
TEST(JsonRpcId, ReadsNullIntegersAndStringsAndRefusesTheRest) {
    struct Case {
        const char* json;
        Id::value_t type;
        int intValue;
        const char* stringValue;
    };
    // Integers beyond 32 bits are accepted and keep only their low 32 bits: 4294967297 is 2^32 + 1
    // and gives 1, while 18446744073709551615 is 2^64 - 1, all bits set, and gives -1.
    const Case accepted[] = {
        {"null", Id::value_t::null, 0, ""},         {"7", Id::value_t::integer, 7, ""},
        {"-3", Id::value_t::integer, -3, ""},       {"4294967297", Id::value_t::integer, 1, ""},
        {"\"abc\"", Id::value_t::string, 0, "abc"}, {"18446744073709551615", Id::value_t::integer, -1, ""},
    };
    for (const Case& c : accepted) {
        const Id id(Json::parse(c.json));
        EXPECT_EQ(id.value_type, c.type) << c.json;
        EXPECT_EQ(id.int_value, c.intValue) << c.json;
        EXPECT_EQ(id.string_value, c.stringValue) << c.json;
        // A number is compared with its narrowed value, because 4294967297 is written back as 1
        // and would not equal the parsed original. Null and strings must come back unchanged.
        EXPECT_EQ(id.toJson(), Json::parse(c.json).is_number() ? Json(c.intValue) : Json::parse(c.json)) << c.json;
    }
    for (const char* refused : {"1.5", "true", "{}", "[1]"}) {
        try {
            Id id{Json::parse(refused)};
            // Reached only when the constructor returns. An exception of another type leaves the
            // try block and fails the test as well.
            ADD_FAILURE() << refused << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "id must be integer, string or null") << refused;
        }
    }
}

// What a reader threw: its class, its JSON-RPC code when it is an error reply, its text.
struct Failure {
    // One of "parse", "request", "rpc" or "none", the last when the reader returned normally. The
    // code stays 0 for "rpc" and "none", and only "request" fills in the id.
    std::string kind;
    int code = 0;
    std::string text;
    Json id;
};

// Runs the reader and turns what it throws into plain values that a table row can be compared
// with. The two specific types are caught ahead of RpcException, so "rpc" means that neither of
// them was thrown. Exceptions outside these three types, such as std::invalid_argument, pass
// through to the test.
Failure failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ParseErrorException& e) {
        return {"parse", e.error.code, e.error.data.get<std::string>(), nullptr};
    } catch (const RequestException& e) {
        // Unlike a parse error, a request refusal may carry no data at all, and get<std::string>()
        // would throw on null. Such a refusal yields an empty text instead.
        return {"request", e.error.code, e.error.data.is_string() ? e.error.data.get<std::string>() : "",
                e.id.toJson()};
    } catch (const RpcException& e) {
        return {"rpc", 0, e.what(), nullptr};
    }
    return {"none", 0, "", nullptr};
}

// A refused request must still be answerable, so each row also pins the id of the refusal. It is
// null where the request's id is missing or of a wrong type; the other rows expect the request's
// own id back, whether number or string.
TEST(JsonRpcRequest, RefusesMalformedRequestsWithTheirCodeTextAndId) {
    struct Case {
        const char* json;
        int code;
        const char* data;  // a prefix of the refusal's data
        Json id;
    };
    // Two codes are told apart: -32600 for a broken rule of the message format, and -32603 where
    // the JSON library itself raised a type error, as for a numeric "jsonrpc" or for params that
    // are plain text or a number. The version is compared exactly, so "2.00", "2" and "2.0 " with
    // a trailing space are all refused.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","method":"m"})", -32600, "id is missing", nullptr},
        {R"({"jsonrpc":"2.0","method":"Basic.Connect","id":1.5})", -32600, "id must be integer, string or null",
         nullptr},
        {R"({"jsonrpc":"2.0","method":"Basic.Connect","id":true})", -32600, "id must be integer, string or null",
         nullptr},
        {R"({"method":"m","id":2})", -32600, "jsonrpc is missing", 2},
        {R"({"jsonrpc":"2.00","method":"m","id":2})", -32600, "invalid jsonrpc value: 2.00", 2},
        {R"({"jsonrpc":"2","method":"m","id":2})", -32600, "invalid jsonrpc value: 2", 2},
        {R"({"jsonrpc":"2.0 ","method":"m","id":2})", -32600, "invalid jsonrpc value: 2.0 ", 2},
        {R"({"jsonrpc":"1.0","method":"x","id":2})", -32600, "invalid jsonrpc value: 1.0", 2},
        {R"({"jsonrpc":2.0,"method":"m","id":"s"})", -32603, "[json.exception.type_error", "s"},
        {R"({"jsonrpc":"2.0","id":3})", -32600, "method is missing", 3},
        {R"({"jsonrpc":"2.0","method":1,"id":3})", -32600, "method must be a string value", 3},
        {R"({"jsonrpc":"2.0","method":"","id":3})", -32600, "method must not be empty", 3},
        {R"({"jsonrpc":"2.0","method":"m","params":"text","id":4})", -32603,
         "[json.exception.type_error.302] type must be object, but is string", 4},
        {R"({"jsonrpc":"2.0","method":"m","params":5,"id":4})", -32603,
         "[json.exception.type_error.302] type must be object, but is number", 4},
    };
    for (const Case& c : cases) {
        const Failure failure = failureOf([&] { Request request{Json::parse(c.json)}; });
        EXPECT_EQ(failure.kind, "request") << c.json;
        EXPECT_EQ(failure.code, c.code) << c.json;
        // rfind with position 0 can match only at the start, so the result is 0 exactly when the
        // text begins with the expected data. This lets a row such as "[json.exception.type_error"
        // leave out the rest of the library's wording.
        EXPECT_EQ(failure.text.rfind(c.data, 0), 0u) << c.json << " gave " << failure.text;
        EXPECT_EQ(failure.id, c.id) << c.json;
    }
}

// Notifications and responses are not requests to be answered, so their refusals carry neither a
// reply code nor an id; failureOf must report "rpc". Here the text is compared whole, not by
// prefix.
TEST(JsonRpcNotificationAndResponse, RefuseMalformedMessagesWithPlainRpcExceptions) {
    struct Case {
        // Holding the reader as a function lets one table cover both classes. Each reader builds a
        // local object and drops it, since only the exception matters.
        std::function<void(const Json&)> read;
        const char* json;
        const char* text;
    };
    const auto notification = [](const Json& value) { Notification n{value}; };
    const auto response = [](const Json& value) { Response r{value}; };
    // Where a message has two faults, the row fixes which is reported: a numeric method together
    // with bad params gives the method's text. An error code of 1e300 passes as a number but is
    // refused for its size, whereas an oversized id is narrowed. The id [1] shows that a bad id
    // surfaces here as an RpcException too.
    const Case cases[] = {
        {notification, R"({"method":"m"})", "jsonrpc is missing"},
        {notification, R"({"jsonrpc":"1.0","method":"x"})", "invalid jsonrpc value: 1.0"},
        {notification, R"({"jsonrpc":"2.0"})", "method is missing"},
        {notification, R"({"jsonrpc":"2.0","method":1,"params":"bar"})", "method must be a string value"},
        {notification, R"({"jsonrpc":"2.0","method":""})", "method must not be empty"},
        {notification, R"({"jsonrpc":"2.0","method":"m","params":true})",
         "[json.exception.type_error.302] type must be object, but is boolean"},
        {response, R"({"result":1,"id":1})", "jsonrpc is missing"},
        {response, R"({"jsonrpc":"2.1","result":1,"id":1})", "invalid jsonrpc value: 2.1"},
        {response, R"({"jsonrpc":"2.0","result":1})", "id is missing"},
        {response, R"({"jsonrpc":"2.0","id":3})", "response must contain result or error"},
        {response, R"({"jsonrpc":"2.0","result":1,"id":[1]})", "id must be integer, string or null"},
        {response, R"({"jsonrpc":"2.0","error":{"code":-1},"id":3})", "message is missing"},
        {response, R"({"jsonrpc":"2.0","error":{"message":"m"},"id":3})", "code is missing"},
        {response, R"({"jsonrpc":"2.0","error":{"code":"x","message":"m"},"id":3})",
         "[json.exception.type_error.302] type must be number, but is string"},
        {response, R"({"jsonrpc":"2.0","error":{"code":1e300,"message":"m"},"id":3})", "code does not fit 32 bits"},
    };
    for (const Case& c : cases) {
        const Failure failure = failureOf([&] { c.read(Json::parse(c.json)); });
        EXPECT_EQ(failure.kind, "rpc") << c.json;
        EXPECT_EQ(failure.text, c.text) << c.json;
    }
}

// Compares exact text, so spacing, key order and the presence of optional members all count.
// Messages are built both from values and from parsed text.
TEST(JsonRpcMessages, WriteBackCompactWithSortedKeys) {
    struct Case {
        std::function<Json()> build;
        const char* written;
    };
    // Absent and null are kept apart: a request read without params writes none, while
    // Parameter(nullptr) writes "params":null, and a null id is written, not dropped. The row with
    // "ü" expects its two UTF-8 bytes C3 BC unescaped; it uses an ordinary literal because a raw
    // one would not process the \x escapes.
    const Case cases[] = {
        {[] {
             // SessionID is given first but ClientID is written first, which shows the sorting
             // inside params as well.
             return Request(7, "RemoteControl.Open", Parameter(Json{{"SessionID", "1"}, {"ClientID", "5"}})).toJson();
         },
         R"({"id":7,"jsonrpc":"2.0","method":"RemoteControl.Open","params":{"ClientID":"5","SessionID":"1"}})"},
        {[] { return Request(Json::parse(R"({"jsonrpc":"2.0","method":"m","id":1})")).toJson(); },
         R"({"id":1,"jsonrpc":"2.0","method":"m"})"},
        {[] { return Request(Json::parse(R"({"jsonrpc":"2.0","method":"m","id":null})")).toJson(); },
         R"({"id":null,"jsonrpc":"2.0","method":"m"})"},
        {[] { return Request(1, "m", Parameter(nullptr)).toJson(); },
         R"({"id":1,"jsonrpc":"2.0","method":"m","params":null})"},
        {[] { return Request(Json::parse(R"({"jsonrpc":"2.0","method":"m","id":"a","params":[1,"ü"]})")).toJson(); },
         "{\"id\":\"a\",\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":[1,\"\xC3\xBC\"]}"},
        {[] { return Notification("keepalive", Parameter(Json::array({"null"}))).toJson(); },
         R"({"jsonrpc":"2.0","method":"keepalive","params":["null"]})"},
        {[] { return Notification(Json::parse(R"({"jsonrpc":"2.0","method":"m"})")).toJson(); },
         R"({"jsonrpc":"2.0","method":"m"})"},
        {[] {
             // With both members present the result wins and the error is dropped. The next row
             // shows that a null result still counts as a result.
             return Response(Json::parse(R"({"jsonrpc":"2.0","result":"OK","error":{"code":1,"message":"x"},"id":3})"))
                 .toJson();
         },
         R"({"id":3,"jsonrpc":"2.0","result":"OK"})"},
        {[] { return Response(Json::parse(R"({"jsonrpc":"2.0","result":null,"id":3})")).toJson(); },
         R"({"id":3,"jsonrpc":"2.0","result":null})"},
        {[] { return Response(Json::parse(R"({"jsonrpc":"2.0","error":{"code":-1,"message":"m"},"id":3})")).toJson(); },
         R"({"error":{"code":-1,"message":"m"},"id":3,"jsonrpc":"2.0"})"},
        {[] {
             // The constructor takes the message before the code. Data appears in the output only
             // when given; the error in the row above has none.
             return Error("Invalid params", -32602, Json{{"k", 1}}).toJson();
         },
         R"({"code":-32602,"data":{"k":1},"message":"Invalid params"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.build().dump(), c.written);
    }
}

// Checks the complete reply that each exception writes, as a peer would receive it. An explanatory
// text goes into "data", and that member is left out when no text was passed.
TEST(JsonRpcMessages, ErrorRepliesWriteTheirCodeMessageDataAndId) {
    // Exceptions built from a request take over its id, hence the 4 in their rows; the others are
    // given an Id directly. ParseErrorException takes none and writes null, as unparsed text has
    // no id to return.
    const Request request(4, "Streaming.Open", Parameter::absent());
    struct Case {
        std::function<Json()> build;
        const char* written;
        const char* what;
    };
    const Case cases[] = {
        {[] { return ParseErrorException("bad").toJson(); },
         R"({"error":{"code":-32700,"data":"bad","message":"Parse error"},"id":null,"jsonrpc":"2.0"})", "Parse error"},
        {[] { return InvalidRequestException(Id()).toJson(); },
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})", "Invalid request"},
        {[] { return InvalidRequestException("why", Id(2)).toJson(); },
         R"({"error":{"code":-32600,"data":"why","message":"Invalid request"},"id":2,"jsonrpc":"2.0"})",
         "Invalid request"},
        {[&] { return MethodNotFoundException(request).toJson(); },
         R"({"error":{"code":-32601,"message":"Method not found"},"id":4,"jsonrpc":"2.0"})", "Method not found"},
        {[&] { return InvalidParamsException(request).toJson(); },
         R"({"error":{"code":-32602,"message":"Invalid params"},"id":4,"jsonrpc":"2.0"})", "Invalid params"},
        {[&] { return InternalErrorException(request).toJson(); },
         R"({"error":{"code":-32603,"message":"Internal error"},"id":4,"jsonrpc":"2.0"})", "Internal error"},
        {[] { return InternalErrorException("oops", Id("s")).toJson(); },
         R"({"error":{"code":-32603,"data":"oops","message":"Internal error"},"id":"s","jsonrpc":"2.0"})",
         "Internal error"},
        {[&] { return InvalidSessionException(request).toJson(); },
         R"({"error":{"code":-32003,"message":"Invalid session"},"id":4,"jsonrpc":"2.0"})", "Invalid session"},
        {[] { return InvalidModuleRequestException(Id(7)).toJson(); },
         R"({"error":{"code":-32006,"message":"Invalid Module Request"},"id":7,"jsonrpc":"2.0"})",
         "Invalid Module Request"},
        {[&] { return TheSameRequestInProgressException(request).toJson(); },
         R"({"error":{"code":-32007,"message":"The Same Request In Progress"},"id":4,"jsonrpc":"2.0"})",
         "The Same Request In Progress"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.build().dump(), c.written);
    }
    // what() gives the fixed message of the error, not the text passed in: "x" does not show up
    // here. The first line also covers building this exception from a request, where the table
    // uses an Id.
    EXPECT_STREQ(InvalidModuleRequestException(request).what(), "Invalid Module Request");
    EXPECT_STREQ(ParseErrorException("x").what(), "Parse error");
}

// Lookup by name works on map parameters only. The array holds the text "ClientID" as an element,
// so a search through elements instead of keys would wrongly find it.
TEST(JsonRpcParameter, LooksUpMapMembersOnly) {
    const Parameter map(Json{{"ClientID", "5"}});
    const Parameter array(Json::array({"ClientID"}));
    const Parameter absent = Parameter::absent();
    EXPECT_TRUE(map.contains("ClientID"));
    EXPECT_EQ(map.value("ClientID"), "5");
    EXPECT_EQ(map.value_type, Parameter::value_t::map);
    for (const Parameter* params : {&array, &absent}) {
        EXPECT_FALSE(params->contains("ClientID"));
        try {
            params->value("ClientID");
            ADD_FAILURE() << "value() on parameters without a map returned";
        } catch (const std::out_of_range& e) {
            // Arrays and absent parameters must give this exact text. For a key missing from a
            // real map, only the exception type is checked below.
            EXPECT_STREQ(e.what(), "invalid map<K, T> key");
        }
    }
    EXPECT_THROW(map.value("Other"), std::out_of_range);
    // The conversion to bool tells whether parameters were given at all, which is what separates
    // absent ones from the map here.
    EXPECT_TRUE(static_cast<bool>(map));
    EXPECT_FALSE(static_cast<bool>(absent));
}

TEST(JsonRpcEntity, ReadTextParsesOrRefusesWithParseError) {
    // Construction accepts an empty method, which reading refuses. This gives readText an object
    // to fill.
    Notification notification("", Parameter::absent());
    notification.readText(std::string(R"({"jsonrpc":"2.0","method":"Basic.UpdateInfo"})"));
    EXPECT_EQ(notification.method, "Basic.UpdateInfo");
    // Cut-off JSON is refused by the parser and gets -32700. The next text is valid JSON that is
    // no valid notification, so the reader's own refusal must come through with its text.
    EXPECT_EQ(failureOf([&] { notification.readText("{\"jsonrpc\":"); }).code, -32700);
    EXPECT_EQ(failureOf([&] { notification.readText(R"({"jsonrpc":"2.0"})"); }).text, "method is missing");
    // Readers that refuse with another exception than their own are reported as parse errors.
    Id id;
    // Id refuses 1.5 with std::invalid_argument, which failureOf does not catch. readText has to
    // convert it to a parse error, keeping the original text as data.
    const Failure badId = failureOf([&] { id.readText("1.5"); });
    EXPECT_EQ(badId.code, -32700);
    EXPECT_EQ(badId.text, "id must be integer, string or null");
    Parameter params;
    // The raw literal contains the quotes, so the input is a valid JSON string. The refusal
    // therefore comes from the type check in Parameter, not from the parser.
    const Failure badParams = failureOf([&] { params.readText(R"("text")"); });
    EXPECT_EQ(badParams.code, -32700);
    EXPECT_EQ(badParams.text, "[json.exception.type_error.302] type must be object, but is string");
    // The same object is used again after the refusal, so a failed read must not prevent a later
    // one.
    params.readText(R"({"ClientID":"5"})");
    EXPECT_TRUE(params.contains("ClientID"));
    // The kind belongs to the class, so it is unchanged after the two failed reads above.
    EXPECT_EQ(notification.kindName(), "notification");
    EXPECT_TRUE(notification.isNotification());
    EXPECT_FALSE(notification.isRequest());
}

}  // namespace
