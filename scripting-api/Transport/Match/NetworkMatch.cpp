#include "scripting-api/Transport/Match/NetworkMatch.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "scripting-api/Application.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Transport/Types/Utility.h"
#include "scripting-api/WWWForm.h"

namespace OrvaneEngine::Networking::Match
{
namespace
{
std::string& DefaultMatchBaseUri()
{
    static std::string uri;
    return uri;
}

const char* FormBoolText(bool value)
{
    return value ? "True" : "False";
}

// The host of an address "scheme://host[:port][/...]", as written.
std::string UriHostOf(const std::string& uri)
{
    const size_t scheme = uri.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = uri.find_first_of(":/?#", start);
    return uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool UriStartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}
} // namespace

void NetworkMatch::SetDefaultBaseUri(const std::string& uri)
{
    DefaultMatchBaseUri() = uri;
}

const std::string& NetworkMatch::GetDefaultBaseUri()
{
    return DefaultMatchBaseUri();
}

NetworkMatch::NetworkMatch() : m_BaseUri(DefaultMatchBaseUri()) {}

MonoClass* NetworkMatch::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    if (MonoClass* existing = mono_class_from_name(image, "OrvaneEngine.Networking.Match", "NetworkMatch"))
        return existing;
    return ManagedClassBuilder(image, "OrvaneEngine.Networking.Match", "NetworkMatch")
        .Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
        .Sealed()
        .CppType<NetworkMatch>();
}

void NetworkMatch::SetProgramAppID(Types::AppID id)
{
    Utility::SetAppID(id);
}

ScriptRef<Coroutine> NetworkMatch::CreateMatch(const std::string& matchName, uint32_t matchSize, bool matchAdvertise,
                                               const std::string& matchPassword,
                                               ResponseDelegate<CreateMatchResponse> callback)
{
    CreateMatchRequest request;
    request.name = matchName;
    request.size = matchSize;
    request.advertise = matchAdvertise;
    request.password = matchPassword;
    return CreateMatch(request, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::CreateMatch(const CreateMatchRequest& request,
                                               ResponseDelegate<CreateMatchResponse> callback)
{
    WWWForm form = CommonForm(std::nullopt);
    form.AddField("name", request.name);
    form.AddField("size", std::to_string(request.size));
    form.AddField("advertise", FormBoolText(request.advertise));
    form.AddField("password", request.password);
    return Post<CreateMatchResponse>(Paths::kCreate, form, !request.password.empty(), std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::JoinMatch(Types::NetworkID netId, const std::string& matchPassword,
                                             ResponseDelegate<JoinMatchResponse> callback)
{
    JoinMatchRequest request;
    request.networkId = netId;
    request.password = matchPassword;
    return JoinMatch(request, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::JoinMatch(const JoinMatchRequest& request,
                                             ResponseDelegate<JoinMatchResponse> callback)
{
    WWWForm form = CommonForm(std::nullopt);
    form.AddField("networkId", Types::ToString(request.networkId));
    form.AddField("password", request.password);
    return Post<JoinMatchResponse>(Paths::kJoin, form, !request.password.empty(), std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::DestroyMatch(Types::NetworkID netId, ResponseDelegate<BasicResponse> callback)
{
    DestroyMatchRequest request;
    request.networkId = netId;
    return DestroyMatch(request, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::DestroyMatch(const DestroyMatchRequest& request,
                                                ResponseDelegate<BasicResponse> callback)
{
    WWWForm form = CommonForm(Utility::GetAccessTokenForNetwork(request.networkId).GetByteString());
    form.AddField("networkId", Types::ToString(request.networkId));
    return Post<BasicResponse>(Paths::kDestroy, form, true, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::DropConnection(Types::NetworkID netId, Types::NodeID dropNodeId,
                                                  ResponseDelegate<BasicResponse> callback)
{
    DropConnectionRequest request;
    request.networkId = netId;
    request.nodeId = dropNodeId;
    return DropConnection(request, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::DropConnection(const DropConnectionRequest& request,
                                                  ResponseDelegate<BasicResponse> callback)
{
    WWWForm form = CommonForm(Utility::GetAccessTokenForNetwork(request.networkId).GetByteString());
    form.AddField("networkId", Types::ToString(request.networkId));
    form.AddField("nodeId", Types::ToString(request.nodeId));
    return Post<BasicResponse>(Paths::kDrop, form, true, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::ListMatches(int startPageNumber, int resultPageSize,
                                               const std::string& matchNameFilter,
                                               ResponseDelegate<ListMatchResponse> callback)
{
    ListMatchRequest request;
    request.pageNum = startPageNumber;
    request.pageSize = resultPageSize;
    request.nameFilter = matchNameFilter;
    return ListMatches(request, std::move(callback));
}

ScriptRef<Coroutine> NetworkMatch::ListMatches(const ListMatchRequest& request,
                                               ResponseDelegate<ListMatchResponse> callback)
{
    // The list form carries its password switch between the app id and the token.
    WWWForm form;
    form.AddField("projectId", Application::get_cloudProjectId());
    form.AddField("sourceId", Types::ToString(Utility::GetSourceID()));
    form.AddField("appId", Types::ToString(Utility::GetAppID()));
    form.AddField("includePasswordMatches", FormBoolText(request.includePasswordMatches));
    form.AddField("accessTokenString", 0);
    form.AddField("domain", 0);
    form.AddField("pageSize", request.pageSize);
    form.AddField("pageNum", request.pageNum);
    form.AddField("nameFilter", request.nameFilter);
    return Post<ListMatchResponse>(Paths::kList, form, false, std::move(callback));
}

WWWForm NetworkMatch::CommonForm(const std::optional<std::string>& accessToken)
{
    WWWForm form;
    form.AddField("projectId", Application::get_cloudProjectId());
    form.AddField("sourceId", Types::ToString(Utility::GetSourceID()));
    form.AddField("appId", Types::ToString(Utility::GetAppID()));
    if (accessToken.has_value())
        form.AddField("accessTokenString", *accessToken);
    else
        form.AddField("accessTokenString", 0);
    form.AddField("domain", 0);
    return form;
}

bool NetworkMatch::AddressRefused(const std::string& uri, bool carriesSecret) const
{
    if (m_BaseUri.empty())
    {
        Debug::LogError("Match-making: no service address is set; the request was not sent");
        return true;
    }
    if (carriesSecret && UriStartsWith(uri, "http://") && UriHostOf(uri) != "127.0.0.1")
    {
        Debug::LogError("Match-making: a password or token goes over plain http only to 127.0.0.1; the request to " +
                        URLLoading::URLForLog(uri) + " was not sent");
        return true;
    }
    return false;
}

template<class T>
ScriptRef<Coroutine> NetworkMatch::Post(const char* path, const WWWForm& form, bool carriesSecret,
                                        ResponseDelegate<T> callback)
{
    const std::string uri = m_BaseUri + path;
    if (AddressRefused(uri, carriesSecret))
        return Start(RefusedRequest<T>(std::move(callback)));
    Debug::Log("MatchMakingClient request: " + URLLoading::URLForLog(uri));
    WWW::Headers headers = form.get_headers();
    headers[kClientHeaderName] = kClientHeaderValue;
    ScriptRef<WWW> download = Scripting::New<WWW>(uri, std::optional<WWW::Bytes>(form.get_data()), headers);
    return Start(ProcessMatchResponse<T>(download, std::move(callback)));
}

template<class T>
System::Collections::EnumeratorRoutine NetworkMatch::RefusedRequest(ResponseDelegate<T> callback)
{
    co_yield nullptr;
    const T response;
    if (callback)
        callback(response);
}

ScriptRef<Coroutine> NetworkMatch::Start(System::Collections::EnumeratorRoutine routine)
{
    return MonoBehaviourRef(this).StartCoroutine(routine);
}

bool NetworkMatch::ParseBody(const std::string& body, const std::function<void(const JSONValue&)>& parse)
{
    JSONRead reader(body.c_str(), 0, kMemTempAlloc, false);
    if (reader.HasParseError() || !reader.GetRoot().IsObject())
        return false;
    try
    {
        parse(reader.GetRoot());
        return true;
    }
    catch (const MonoException& error)
    {
        Debug::Log(error.GetMessage());
        return false;
    }
}

void NetworkMatch::LogLine(const std::string& line)
{
    Debug::Log(line);
}

void NetworkMatch::LogBodyError(const std::string& body)
{
    Debug::LogError("Match-making: the reply is no JSON object: " + body);
}

void NetworkMatch::LogDownloadError(const std::string& error, const std::string& body)
{
    Debug::LogError("Match-making request failed: " + error);
    Debug::LogError("Match-making reply: " + body);
}
} // namespace OrvaneEngine::Networking::Match
