// Classification of received texts into requests, notifications, responses and batches.

#include <gtest/gtest.h>

#include <string>

#include "library/collaboration_protocol/jsonrpc/jsonrpcpp.h"

namespace {

using namespace jsonrpcpp;

// The outcome of parsing one text: the entity's kind and how it writes back, or the failure.
struct Outcome {
    // Taken from the entity's own kindName(). It is "none" when parseMessage returns a null
    // pointer and "throws" when one of the three exceptions caught in parse arrives.
    std::string kind;     // "request", "notification", "response", "batch", "none", or "throws"
    // Empty for "none". For "throws" the form depends on the exception: a code and message object,
    // a whole error reply, or the plain what() text.
    std::string written;  // the entity written compact, or the thrown error reply / text
};

// Turns each way a parse can end into two plain strings, so that the tables below can state
// successes and failures alike. An exception of another type is not caught here and fails the
// running test.
Outcome parse(const std::string& text) {
    try {
        // A new Parser for each text, so no case can depend on what an earlier one left behind.
        std::shared_ptr<Entity> entity = Parser().parseMessage(text);
        if (!entity) {
            return {"none", ""};
        }
        // The dump has no white space and writes object keys in sorted order, not in the order
        // received. That is why an expected text has "id" before "jsonrpc" even where the input
        // ends with the id.
        return {entity->kindName(), entity->toJson().dump()};
    } catch (const ParseErrorException& e) {
        // The error's data is left out, because it carries the JSON library's own wording.
        // ParseErrorCarriesTheJsonLibrarysMessage looks at it separately.
        return {"throws", Json{{"code", e.error.code}, {"message", e.error.message}}.dump()};
    } catch (const RequestException& e) {
        // This exception writes itself as a complete error reply with an id. Handlers are tried in
        // order, so it has to stand before any handler for a base class of RequestException.
        return {"throws", e.toJson().dump()};
    } catch (const RpcException& e) {
        // Here only the message text is compared. A notification with version "1.0" ends here with
        // "invalid jsonrpc value: 1.0", while the same fault in a request gives a full reply
        // carrying the request's id.
        return {"throws", e.what()};
    }
}

// One row of a table. The texts are C strings, so an input ends at its first NUL and cannot hold
// one in the middle.
struct Case {
    const char* name;
    const char* text;
    const char* kind;
    const char* written;
};

// Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it; the name in the
// failure output tells which row it was. The outcome's side is a std::string, so the comparison is
// by content and not by pointer.
void expectOutcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome outcome = parse(c.text);
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.written, c.written) << c.name;
    }
}

// The examples of the JSON-RPC 2.0 specification's section 7.
TEST(JsonRpcParser, ClassifiesTheExamplesOfTheJsonRpcSpecification) {
    // Three results are easy to misread. An error reply gives no entity at all, so its row expects
    // "none" and an empty text. An empty array throws, but an array of bad elements is still a
    // batch, with one error object in place of each bad element: [1,2,3] gives three. The empty
    // array's message reads "Invalid request" and the element's "Invalid Request"; the comparison
    // is case-sensitive.
    expectOutcomes({
        {"positional parameters", R"({"jsonrpc": "2.0", "method": "subtract", "params": [42, 23], "id": 1})", "request",
         R"({"id":1,"jsonrpc":"2.0","method":"subtract","params":[42,23]})"},
        {"named parameters",
         R"({"jsonrpc": "2.0", "method": "subtract", "params": {"subtrahend": 23, "minuend": 42}, "id": 3})", "request",
         R"({"id":3,"jsonrpc":"2.0","method":"subtract","params":{"minuend":42,"subtrahend":23}})"},
        {"notification with params", R"({"jsonrpc": "2.0", "method": "update", "params": [1,2,3,4,5]})", "notification",
         R"({"jsonrpc":"2.0","method":"update","params":[1,2,3,4,5]})"},
        {"notification without params", R"({"jsonrpc": "2.0", "method": "foobar"})", "notification",
         R"({"jsonrpc":"2.0","method":"foobar"})"},
        {"non-existent method", R"({"jsonrpc": "2.0", "method": "foobar", "id": "1"})", "request",
         R"({"id":"1","jsonrpc":"2.0","method":"foobar"})"},
        {"result", R"({"jsonrpc": "2.0", "result": 19, "id": 1})", "response",
         R"({"id":1,"jsonrpc":"2.0","result":19})"},
        {"error reply", R"({"jsonrpc": "2.0", "error": {"code": -32601, "message": "Method not found"}, "id": "1"})",
         "none", ""},
        {"invalid JSON", R"({"jsonrpc": "2.0", "method": "foobar, "params": "bar", "baz])", "throws",
         R"({"code":-32700,"message":"Parse error"})"},
        {"invalid request object", R"({"jsonrpc": "2.0", "method": 1, "params": "bar"})", "throws",
         "method must be a string value"},
        {"batch, invalid JSON",
         R"([{"jsonrpc": "2.0", "method": "sum", "params": [1,2,4], "id": "1"}, {"jsonrpc": "2.0", "method" ])",
         "throws", R"({"code":-32700,"message":"Parse error"})"},
        {"empty array", "[]", "throws",
         R"({"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"})"},
        {"invalid batch, not empty", "[1]", "batch", R"([{"code":-32600,"message":"Invalid Request"}])"},
        {"invalid batch", "[1,2,3]", "batch",
         R"([{"code":-32600,"message":"Invalid Request"},{"code":-32600,"message":"Invalid Request"},{"code":-32600,"message":"Invalid Request"}])"},
        {"batch",
         R"([
            {"jsonrpc": "2.0", "method": "sum", "params": [1,2,4], "id": "1"},
            {"jsonrpc": "2.0", "method": "notify_hello", "params": [7]},
            {"jsonrpc": "2.0", "method": "subtract", "params": [42,23], "id": "2"},
            {"foo": "boo"},
            {"jsonrpc": "2.0", "method": "foo.get", "params": {"name": "myself"}, "id": "5"},
            {"jsonrpc": "2.0", "method": "get_data", "id": "9"}
          ])",
         "batch",
         R"([{"id":"1","jsonrpc":"2.0","method":"sum","params":[1,2,4]},{"jsonrpc":"2.0","method":"notify_hello","params":[7]},)"
         R"({"id":"2","jsonrpc":"2.0","method":"subtract","params":[42,23]},{"code":-32600,"message":"Invalid Request"},)"
         R"({"id":"5","jsonrpc":"2.0","method":"foo.get","params":{"name":"myself"}},{"id":"9","jsonrpc":"2.0","method":"get_data"}])"},
        {"batch of notifications",
         R"([{"jsonrpc": "2.0", "method": "notify_sum", "params": [1,2,4]}, {"jsonrpc": "2.0", "method": "notify_hello", "params": [7]}])",
         "batch",
         R"([{"jsonrpc":"2.0","method":"notify_sum","params":[1,2,4]},{"jsonrpc":"2.0","method":"notify_hello","params":[7]}])"},
    });
}

// The rows fix the order of the tests: a method comes first, and then the presence of an id, even
// a null one, separates request from notification. Only without a method does a result count, and
// it needs an id as well. So method "x" with result "OK" and id 3 is a request, and the result is
// missing from what it writes back.
TEST(JsonRpcParser, AppliesTheClassificationRulesInOrder) {
    // In a batch a bad element does not throw but takes its place in the output, in one of two
    // forms. A bad request becomes a full error reply, with a null id when the id itself is
    // unusable, as with 1.5. A bad notification or a non-message becomes a bare code and message.
    // A nested empty array becomes the same reply that it throws when it stands alone.
    expectOutcomes({
        {"notification", R"({"jsonrpc":"2.0","method":"RemoteControl.Event","params":{}})", "notification",
         R"({"jsonrpc":"2.0","method":"RemoteControl.Event","params":{}})"},
        {"with an id a request", R"({"jsonrpc":"2.0","method":"RemoteControl.Event","params":{},"id":5})", "request",
         R"({"id":5,"jsonrpc":"2.0","method":"RemoteControl.Event","params":{}})"},
        {"a null id still a request", R"({"jsonrpc":"2.0","method":"RemoteControl.Event","params":{},"id":null})",
         "request", R"({"id":null,"jsonrpc":"2.0","method":"RemoteControl.Event","params":{}})"},
        {"method before result", R"({"jsonrpc":"2.0","method":"x","result":"OK","id":3})", "request",
         R"({"id":3,"jsonrpc":"2.0","method":"x"})"},
        {"response", R"({"jsonrpc":"2.0","result":"OK","id":3})", "response",
         R"({"id":3,"jsonrpc":"2.0","result":"OK"})"},
        {"result without id", R"({"jsonrpc":"2.0","result":"OK"})", "none", ""},
        {"a number", "5", "none", ""},
        {"a string", R"("text")", "none", ""},
        {"null", "null", "none", ""},
        {"empty object", "{}", "none", ""},
        {"text cut short", R"({"jsonrpc":"2.0",)", "throws", R"({"code":-32700,"message":"Parse error"})"},
        {"two values", "{} {}", "throws", R"({"code":-32700,"message":"Parse error"})"},
        {"garbage bytes", "\x01\xff\xfe garbage", "throws", R"({"code":-32700,"message":"Parse error"})"},
        {"wrong version request", R"({"jsonrpc":"1.0","method":"x","id":2})", "throws",
         R"({"error":{"code":-32600,"data":"invalid jsonrpc value: 1.0","message":"Invalid request"},"id":2,"jsonrpc":"2.0"})"},
        {"wrong version notification", R"({"jsonrpc":"1.0","method":"x"})", "throws", "invalid jsonrpc value: 1.0"},
        {"batch element that is no message", R"([1, {"jsonrpc":"2.0","method":"m"}])", "batch",
         R"([{"code":-32600,"message":"Invalid Request"},{"jsonrpc":"2.0","method":"m"}])"},
        {"batch element that is a bad request", R"([{"jsonrpc":"2.0","method":"m","id":1.5}])", "batch",
         R"([{"error":{"code":-32600,"data":"id must be integer, string or null","message":"Invalid request"},"id":null,"jsonrpc":"2.0"}])"},
        {"batch element that is a bad notification", R"([{"jsonrpc":"2.0","method":""}])", "batch",
         R"([{"code":-32600,"message":"method must not be empty"}])"},
        {"nested batch", R"([[{"jsonrpc":"2.0","method":"m"}],[]])", "batch",
         R"([[{"jsonrpc":"2.0","method":"m"}],{"error":{"code":-32600,"message":"Invalid request"},"id":null,"jsonrpc":"2.0"}])"},
    });
}

TEST(JsonRpcParser, ParseErrorCarriesTheJsonLibrarysMessage) {
    try {
        Parser().parseMessage(R"({"jsonrpc":"2.0",)");
        // FAIL() returns from the test, so this line is reached only if no exception came. An
        // exception of another type would leave the test and fail it too.
        FAIL() << "a cut text was accepted";
    } catch (const ParseErrorException& e) {
        EXPECT_EQ(e.error.code, -32700);
        // A search backwards from position 0 can match only at position 0, so this asks whether
        // the data starts with the prefix. The rest of the wording is the JSON library's and is
        // left unchecked. Reading the data as a string also requires it to be one.
        EXPECT_EQ(e.error.data.get<std::string>().rfind("[json.exception.parse_error", 0), 0u);
    }
}

TEST(JsonRpcParser, RefusesTextsNestedBeyondTheBoundWithoutExhaustingTheStack) {
    // Builds balanced arrays: a depth of 2 gives "[[]]".
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // At the bound a nested batch still reads; its innermost, empty array is refused inside it.
    const Outcome atBound = parse(nested(kMaxNestingDepth));
    EXPECT_EQ(atBound.kind, "batch");
    // The lower-case "request" is the spelling used for an empty array, so a match shows that the
    // innermost array was reached and refused there, not at the outside.
    EXPECT_NE(atBound.written.find("Invalid request"), std::string::npos);
    // The innermost element is a number instead of an empty array. With a bound of 3 the text
    // would be "[[1]]".
    const std::string deepest = std::string(kMaxNestingDepth - 1, '[') + "1" + std::string(kMaxNestingDepth - 1, ']');
    EXPECT_EQ(parse(deepest).kind, "batch");
    // Beyond it, and far beyond it, the text is refused as a parse error.
    for (std::size_t depth : {kMaxNestingDepth + 1, std::size_t{1000000}}) {
        // A reader that recursed through a million levels could end the whole test process instead
        // of failing an expectation, so this case also guards the tests that run after it.
        const Outcome outcome = parse(nested(depth));
        EXPECT_EQ(outcome.kind, "throws") << depth;
        EXPECT_EQ(outcome.written, R"({"code":-32700,"message":"Parse error"})") << depth;
    }
    // Braces as well as brackets. This text is malformed from its second brace on, since an object
    // needs a key there, so only the kind is checked.
    EXPECT_EQ(parse(std::string(200000, '{')).kind, "throws");
    // Brackets inside strings do not count.
    const std::string brackets(500, '[');
    // The real nesting is two levels, the object and its params array, with one string of 500
    // brackets inside. Having a method and no id, it must come out as an ordinary notification.
    EXPECT_EQ(parse(R"({"jsonrpc":"2.0","method":"m","params":[")" + brackets + R"("]})").kind, "notification");
}

}  // namespace
