#pragma once
// NetworkMatch: the scripts' client of the match-making service, a behaviour. Each request is
// an HTML form posted to the service's address plus the request kind's path; the reply is
// awaited in a coroutine of this behaviour and handed, parsed, to the caller's callback. The
// callback always runs once: a failed download, an unparsable body or a refused request give a
// response with success false, and the details go to the log. Requests in flight are the
// coroutines' own; the behaviour keeps no record of them.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Transport/Match/MatchRequests.h"
#include "scripting-api/Transport/Match/MatchResponses.h"
#include "scripting-api/WWW.h"

#include <functional>
#include <optional>
#include <string>

namespace OrvaneEngine::Networking::Match
{
// The request paths under the service's address, and the header every request carries.
namespace Paths
{
inline constexpr const char* kCreate = "/match/create";
inline constexpr const char* kJoin = "/match/join";
inline constexpr const char* kDestroy = "/match/destroy";
inline constexpr const char* kDrop = "/match/drop";
inline constexpr const char* kList = "/match/list";
} // namespace Paths
inline constexpr const char* kClientHeaderName = "X-Orvane-Match-Client";
inline constexpr const char* kClientHeaderValue = "1";

class NetworkMatch : public OrvaneEngine::MonoBehaviour
{
public:
    template<class T>
    using ResponseDelegate = std::function<void(const T&)>;

    // The service's base address new behaviours start from: a setting, empty by default, and an
    // empty address makes every request fail (logged).
    static void SetDefaultBaseUri(const std::string& uri);
    static const std::string& GetDefaultBaseUri();

    NetworkMatch();

    // The managed class "OrvaneEngine.Networking.Match.NetworkMatch" of the engine's library, so
    // that scripts and the network manager can add the client as a component. Registering again
    // keeps the class there is.
    static MonoClass* Register();

    const std::string& get_baseUri() const { return m_BaseUri; }
    void set_baseUri(const std::string& uri) { m_BaseUri = uri; }

    void SetProgramAppID(Types::AppID id);

    ScriptRef<Coroutine> CreateMatch(const std::string& matchName, uint32_t matchSize, bool matchAdvertise,
                                     const std::string& matchPassword,
                                     ResponseDelegate<CreateMatchResponse> callback);
    ScriptRef<Coroutine> CreateMatch(const CreateMatchRequest& request, ResponseDelegate<CreateMatchResponse> callback);
    ScriptRef<Coroutine> JoinMatch(Types::NetworkID netId, const std::string& matchPassword,
                                   ResponseDelegate<JoinMatchResponse> callback);
    ScriptRef<Coroutine> JoinMatch(const JoinMatchRequest& request, ResponseDelegate<JoinMatchResponse> callback);
    ScriptRef<Coroutine> DestroyMatch(Types::NetworkID netId, ResponseDelegate<BasicResponse> callback);
    ScriptRef<Coroutine> DestroyMatch(const DestroyMatchRequest& request, ResponseDelegate<BasicResponse> callback);
    ScriptRef<Coroutine> DropConnection(Types::NetworkID netId, Types::NodeID dropNodeId,
                                        ResponseDelegate<BasicResponse> callback);
    ScriptRef<Coroutine> DropConnection(const DropConnectionRequest& request, ResponseDelegate<BasicResponse> callback);
    ScriptRef<Coroutine> ListMatches(int startPageNumber, int resultPageSize, const std::string& matchNameFilter,
                                     ResponseDelegate<ListMatchResponse> callback);
    ScriptRef<Coroutine> ListMatches(const ListMatchRequest& request, ResponseDelegate<ListMatchResponse> callback);

    // Waits for the download, parses its body as a T and calls back once.
    template<class T>
    System::Collections::EnumeratorRoutine ProcessMatchResponse(ScriptRef<WWW> download, ResponseDelegate<T> callback)
    {
        co_yield download;
        std::optional<T> response = ParseReply<T>(*download);
        if (!response)
            response.emplace();
        if (callback)
            callback(*response);
    }

    // The reply's response, or none when the download failed or its body is no JSON object.
    template<class T>
    static std::optional<T> ParseReply(WWW& download)
    {
        const std::optional<std::string> error = download.get_error();
        const std::string body = download.get_text();
        if (error.has_value() && !error->empty())
        {
            LogDownloadError(*error, body);
            return std::nullopt;
        }
        return ParseText<T>(body);
    }

    // A reply body's response: none when the body is no JSON object (logged as an error); a
    // Parse that raised leaves the response as far as it got, and the error is logged. Such a
    // response is never a success, whatever its "success" key said: its caller would act on
    // the fields the parse never reached.
    template<class T>
    static std::optional<T> ParseText(const std::string& body)
    {
        std::optional<T> response;
        const bool whole = ParseBody(body, [&](const JSONValue& object) { response.emplace().Parse(object); });
        if (response && !whole)
            response->success = false;
        if (!response)
            LogBodyError(body);
        else
            LogLine(response->ToString());
        return response;
    }

private:
    // Runs parse on the body's JSON object; an error it raises is logged as a plain line.
    // False when there was no object or parse raised.
    static bool ParseBody(const std::string& body, const std::function<void(const JSONValue&)>& parse);
    static void LogLine(const std::string& line);
    static void LogBodyError(const std::string& body);
    static void LogDownloadError(const std::string& error, const std::string& body);

    // The common fields, then the kind's own; accessToken is the token's text for destroy and
    // drop, absent (the integer 0) for the others.
    static WWWForm CommonForm(const std::optional<std::string>& accessToken);
    // Starts the post, or, when it may not go out, a coroutine that calls back with the default.
    template<class T>
    ScriptRef<Coroutine> Post(const char* path, const WWWForm& form, bool carriesPassword,
                              ResponseDelegate<T> callback);
    template<class T>
    System::Collections::EnumeratorRoutine RefusedRequest(ResponseDelegate<T> callback);
    // Whether the address may go out at all, and with a password: plain http carries one to
    // 127.0.0.1 only.
    bool AddressRefused(const std::string& uri, bool carriesPassword) const;
    ScriptRef<Coroutine> Start(System::Collections::EnumeratorRoutine routine);

    std::string m_BaseUri;
};
} // namespace OrvaneEngine::Networking::Match
