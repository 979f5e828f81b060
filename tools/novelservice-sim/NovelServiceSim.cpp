/*
 * Simulates a signed novel service over HTTP: it serves a catalogue parsed from text as JSON,
 * beside generated cover images and HTML pages from a folder. Answer checks a request step by
 * step, builds the body through ReplyBody and hands it to Apply, which can spoil, slow or cut the
 * reply according to the knob set for that kind of request. One mutex guards the catalogue, knobs,
 * counters and pacing state, because requests and the controlling calls may run on different
 * threads. Slow and stalled replies wait on a condition variable that Step, ReleaseAll and the
 * destructor signal.
 */
#include "tools/novelservice-sim/NovelServiceSim.h"

#include <fstream>

#include "game/AppLogic/Novel/NovelNames.h"

#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>
#include <zlib.h>

#include <charconv>
#include <chrono>
#include <sstream>

namespace NovelServiceSim
{
namespace Names = AppLogic::Novel::Names;

namespace
{
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Empty fields are kept, so "a||b" gives three parts and an empty line gives one empty part. The
// result therefore has at least one element, and ParseCatalogue can read f[0] without a size
// check.
std::vector<std::string> Split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true)
    {
        const size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

template<class T>
bool Number(const std::string& text, T& value)
{
    // The whole text must be the number: "12" passes, while "12x", "" and " 12" fail. Empty or
    // overflowing text leaves value as it was, but "12x" has already stored 12 when false is
    // returned.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop == text.data() + text.size() && !text.empty();
}

void Key(Writer& writer, const char* name)
{
    writer.Key(name);
}

void Text(Writer& writer, const std::string& text)
{
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

// An error reply holds only the code and the message, where a successful one from ReplyBody has
// code 0 and a data member.
std::string ErrorReply(int code, const std::string& message)
{
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    Key(writer, Names::kErrorCode);
    writer.Int(code);
    Key(writer, Names::kMessage);
    Text(writer, message);
    writer.EndObject();
    return buffer.GetString();
}

std::string Md5Hex(const std::string& text)
{
    // The digest bytes are unsigned, so the shift gives a table index from 0 to 15. The 16 bytes
    // of an MD5 become 32 lowercase digits; a byte 0xAF gives "af".
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 15]);
    }
    return hex;
}

// The first parameter of that name wins. A missing one reads as empty, the same as one sent
// without a value.
std::string Param(const HttpTest::SeenRequest& request, const char* name)
{
    for (const HttpTest::Header& param : request.params)
        if (param.name == name)
            return param.value;
    return std::string();
}

// A small solid PNG for a cover: the colour comes from the name, so covers differ.
std::string CoverPng(const std::string& name)
{
    // The low 24 bits of the checksum become red, green and blue in that order: 0x12345678 gives
    // red 0x78, green 0x56 and blue 0x34. The same name gives the same picture every time.
    const uint32_t hash = crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
    constexpr int kSize = 8;
    std::string raw;
    for (int y = 0; y < kSize; ++y)
    {
        // Each PNG row starts with a filter byte, and 0 means unfiltered. A row is 1 + 8 * 3 = 25
        // bytes, so the raw image is 200 bytes.
        raw.push_back('\0');
        for (int x = 0; x < kSize; ++x)
        {
            raw.push_back(static_cast<char>(hash & 0xff));
            raw.push_back(static_cast<char>((hash >> 8) & 0xff));
            raw.push_back(static_cast<char>((hash >> 16) & 0xff));
        }
    }
    // compressBound gives the largest size the packed data can need; compress then writes the real
    // size back into packedSize, and the resize below drops the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    // The length is given here and for the header bytes below, because a string built from a bare
    // literal ends at its first zero byte.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // A chunk is the data length, the four-letter type, the data and a checksum. The length counts
    // the data alone, while the checksum covers type and data, hence the joined string.
    const auto chunk = [&png](const char* type, const std::string& data)
    {
        const auto be32 = [&png](uint32_t v)
        {
            // PNG numbers go highest byte first: 8 is written as 00 00 00 08.
            for (int shift = 24; shift >= 0; shift -= 8)
                png.push_back(static_cast<char>((v >> shift) & 0xff));
        };
        be32(static_cast<uint32_t>(data.size()));
        const std::string typed = std::string(type, 4) + data;
        png += typed;
        be32(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    };
    std::string header;
    // Width, then height; both are kSize because the cover is square.
    for (const uint32_t v : {static_cast<uint32_t>(kSize), static_cast<uint32_t>(kSize)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<char>((v >> shift) & 0xff));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", std::string());
    return png;
}
} // namespace

// Reads one record per line, with fields split at '|'. Each record attaches to the latest one
// above it: volumes to the last title, chapters to the last volume, texts to the last chapter. On
// a bad line it returns false with the line number in error, and novels still holds what was read
// before that line.
bool ParseCatalogue(const std::string& text, std::vector<Novel>& novels, std::string& error)
{
    novels.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Blank and '#' lines are counted too, so the number in an error matches the one an editor
        // shows.
        ++number;
        // getline leaves the '\r' of a Windows line ending, which would otherwise end up in the
        // last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Split(line, '|');
        const std::string where = "line " + std::to_string(number) + ": ";
        if (f[0] == "title")
        {
            Novel novel;
            // The size test comes first so that the later tests don't index past the end. An extra
            // '|' in a name makes more than ten fields, and the line is refused.
            if (f.size() != 10 || !Number(f[1], novel.id) || !Number(f[2], novel.type) ||
                !Number(f[3], novel.updateStamp) || !Number(f[4], novel.serialState) || !Number(f[5], novel.badge) ||
                !Number(f[6], novel.infoNumber))
            {
                error = where + "a title needs id, type, stamp, state, badge, number, cover, name, subtitle";
                return false;
            }
            novel.cover = f[7];
            novel.name = f[8];
            novel.subtitle = f[9];
            novels.push_back(std::move(novel));
        }
        else if (f[0] == "volume")
        {
            Volume volume;
            if (novels.empty() || f.size() != 3 || !Number(f[1], volume.contentId))
            {
                error = where + "a volume needs a title before it, a content id and a name";
                return false;
            }
            volume.name = f[2];
            novels.back().volumes.push_back(std::move(volume));
        }
        else if (f[0] == "chapter")
        {
            Chapter chapter;
            // A new title starts without volumes, so a chapter straight after a title is refused
            // instead of joining the previous novel.
            if (novels.empty() || novels.back().volumes.empty() || f.size() != 4 || !Number(f[1], chapter.id) ||
                !Number(f[2], chapter.badge))
            {
                error = where + "a chapter needs a volume before it, an id, a badge and a name";
                return false;
            }
            chapter.name = f[3];
            novels.back().volumes.back().chapters.push_back(std::move(chapter));
        }
        else if (f[0] == "text")
        {
            if (novels.empty() || novels.back().volumes.empty() || novels.back().volumes.back().chapters.empty())
            {
                error = where + "a text needs a chapter before it";
                return false;
            }
            // Takes the rest of the line after "text|" and not f[1], so a paragraph may contain
            // the separator: "text|a|b" gives "a|b".
            novels.back().volumes.back().chapters.back().paragraphs.push_back(line.substr(5));
        }
        else
        {
            error = where + "unknown record " + f[0];
            return false;
        }
    }
    return true;
}

// An unknown name returns false and leaves knob unchanged; KindNamed works the same way.
bool KnobNamed(const std::string& name, Knob& knob)
{
    static const std::map<std::string, Knob> kNames{{"none", Knob::None},           {"error", Knob::ErrorCode},
                                                    {"malformed", Knob::Malformed}, {"nonobject", Knob::NonObject},
                                                    {"500", Knob::Http500},         {"slow", Knob::Slow},
                                                    {"stall", Knob::Stall},         {"close", Knob::Close}};
    const auto found = kNames.find(name);
    if (found == kNames.end())
        return false;
    knob = found->second;
    return true;
}

bool KindNamed(const std::string& name, Kind& kind)
{
    static const std::map<std::string, Kind> kNames{
        {"titles", Kind::Titles}, {"contents", Kind::Contents}, {"changes", Kind::Changes}, {"chapter", Kind::Chapter}};
    const auto found = kNames.find(name);
    if (found == kNames.end())
        return false;
    kind = found->second;
    return true;
}

Server::Server(std::vector<Novel> novels, std::string signingKey, bool tls, int port)
    : m_SigningKey(std::move(signingKey)), m_Novels(std::move(novels)), m_Http(tls, port)
{
    // Both this handler and the pacing callbacks made in Apply hold this, so the Server must stay
    // at one address while requests are served.
    m_Http.Custom("/novel", [this](const HttpTest::SeenRequest& request) { return Answer(request); });
    m_Http.Custom("/covers/[A-Za-z0-9_.-]+",
                  [](const HttpTest::SeenRequest& request)
                  {
                      // The whole request path is the colour's seed, so each cover path keeps its
                      // own colour and no image files are needed.
                      HttpTest::Reply reply{200, CoverPng(request.path), {{"Content-Type", "image/png"}}};
                      return reply;
                  });
}

namespace
{
// Whether the Cookie header names the cookie (with any value).
bool CarriesCookie(const std::string& header, const std::string& name)
{
    // Goes through the "a=1; b=2" pairs of the header, cutting at ';' and dropping the spaces in
    // front of each name.
    size_t start = 0;
    while (start < header.size())
    {
        size_t end = header.find(';', start);
        if (end == std::string::npos)
            end = header.size();
        std::string pair = header.substr(start, end - start);
        pair.erase(0, pair.find_first_not_of(' '));
        // The match is at the start of the pair and includes '=', so looking for "id" finds
        // neither "sid=1" nor "id2=1". The size test also refuses a cookie whose value is empty.
        if (pair.rfind(name + "=", 0) == 0 && pair.size() > name.size() + 1)
            return true;
        start = end + 1;
    }
    return false;
}

// The largest page ServePages sends, 1048576 bytes; a longer file gets a 404.
constexpr size_t kMaxPageBytes = 1u << 20;
} // namespace

void Server::ServePages(const std::string& dir, std::function<void(const std::string&)> note)
{
    // The handler copies dir and note, since it runs long after this call has returned.
    m_Http.Custom(
        "/[A-Za-z0-9_-]+\\.html",
        [dir, note](const HttpTest::SeenRequest& request)
        {
            // The route's pattern keeps the name inside the folder.
            const std::string name = request.path.substr(1);
            std::ifstream file(dir + "/" + name, std::ios::binary);
            // Room for one byte more than the limit: a file that fills it is known to be too long
            // without asking for its size.
            std::string body(kMaxPageBytes + 1, '\0');
            file.read(body.data(), static_cast<std::streamsize>(body.size()));
            // gcount is what was really read. It is 0 for a file that didn't open, so missing and
            // empty pages both end in the 404 below.
            body.resize(static_cast<size_t>(file.gcount()));
            if (body.empty() || body.size() > kMaxPageBytes)
                return HttpTest::Reply{404, "no such page", {{"Content-Type", "text/plain"}}};
            const bool signedIn = CarriesCookie(HttpTest::TestServer::HeaderValue(request, "Cookie"), kSignInCookie);
            // Each round replaces one marker, and the text put in contains no marker itself, so
            // the loop ends.
            for (size_t at = body.find("{signed}"); at != std::string::npos; at = body.find("{signed}"))
                body.replace(at, 8, signedIn ? "signed in" : "signed out");
            if (note)
                note("page " + name + (signedIn ? " with the sign-in cookie" : " without the sign-in cookie"));
            return HttpTest::Reply{200, body, {{"Content-Type", "text/html; charset=utf-8"}}};
        });
}

// Clearing m_Open ends both kinds of wait: WaitForPiece then returns false, and a stalled reply
// stops holding its thread.
Server::~Server()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Open = false;
    m_Changed.notify_all();
}

// The knob stays until it is set again. Answer copies it once per request, so a reply already
// under way keeps the behaviour it began with.
void Server::SetKnob(Kind kind, Knob knob)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Knobs[kind] = knob;
}

// WaitForPiece reads the mode when it is entered, so a wait already begun finishes under the old
// pacing and the next piece uses the new one.
void Server::SetSlowPacing(bool stepped, int delayMs)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Stepped = stepped;
    m_DelayMs = delayMs;
}

// Steps add up: Step(3) before anything waits lets the next three waits through at once. They
// count only while pacing is stepped.
void Server::Step(int pieces)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Steps += pieces;
    m_Changed.notify_all();
}

// The flag is not cleared again. From here on slow replies run without delays or steps, and a
// stalled reply ends right after its first piece.
void Server::ReleaseAll()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Released = true;
    m_Changed.notify_all();
}

// Replacing the list is sound while requests run, because ReplyBody holds its pointers into the
// catalogue only under this same lock and returns a finished string.
void Server::SetCatalogue(std::vector<Novel> novels)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Novels = std::move(novels);
}

// Counts requests that got as far as building a body, including those answered with "no such
// novel" or spoiled by a knob. Requests refused earlier, such as for a bad signature, are not
// counted, and a count may rise before its reply has been sent.
int Server::Answered(Kind kind) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Answered.find(kind);
    return found == m_Answered.end() ? 0 : found->second;
}

// Returns whether the reply may go on. While it waits the lock is released, so Step and the other
// setters can get in.
bool Server::WaitForPiece()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    if (!m_Stepped)
    {
        // The predicate is false in the ordinary case, so the wait lasts the full delay; a release
        // or the destructor cuts it short.
        m_Changed.wait_for(guard, std::chrono::milliseconds(m_DelayMs), [this] { return !m_Open || m_Released; });
        return m_Open;
    }
    m_Changed.wait(guard, [this] { return !m_Open || m_Released || m_Steps > 0; });
    if (!m_Open)
        return false;
    // After a release the wait can end with no steps left, and the count must not drop below zero.
    if (m_Steps > 0)
        --m_Steps;
    return true;
}

// Unlike WaitForPiece this ignores steps and delays: only ReleaseAll or the destructor ends it.
void Server::HoldUntilReleased()
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Changed.wait(guard, [this] { return !m_Open || m_Released; });
}

// Runs after Answer has let go of the lock. The pace callbacks take the lock themselves when they
// are called later.
HttpTest::Reply Server::Apply(Knob knob, std::string body)
{
    HttpTest::Reply reply{200, std::move(body), {{"Content-Type", "application/json; charset=utf-8"}}};
    switch (knob)
    {
    case Knob::None:
        break;
    case Knob::ErrorCode:
        reply.body = ErrorReply(kErrorCode, "simulated service error");
        break;
    case Knob::Malformed:
        // Half of a JSON object has lost its closing brace, so it can't parse: a 40-byte body is
        // cut to 20 bytes.
        reply.body = reply.body.substr(0, reply.body.size() / 2);
        break;
    case Knob::NonObject:
        // Valid JSON whose top level is an array, for clients that check only that the text
        // parses.
        reply.body = "[1,2,3]";
        break;
    case Knob::Http500:
        reply.status = 500;
        reply.body = "simulated failure";
        break;
    case Knob::Slow:
        // Padding after the object keeps it valid while giving the slow reply its length.
        reply.body.append(kPieceBytes * 80, ' ');
        reply.pieceBytes = kPieceBytes;
        // With nothing sent yet the first piece goes at once; each later call waits for the delay
        // or for a step.
        reply.pace = [this](size_t sent) { return sent == 0 || WaitForPiece(); };
        break;
    case Knob::Stall:
        // Four pieces of padding make sure that data is still outstanding after the first piece,
        // so the client sees a reply that began and then stopped.
        reply.body.append(kPieceBytes * 4, ' ');
        reply.pieceBytes = kPieceBytes;
        reply.pace = [this](size_t sent)
        {
            if (sent == 0)
                return true;
            HoldUntilReleased();
            // Even after the release the rest is refused, so a stalled reply never completes.
            return false;
        };
        break;
    case Knob::Close:
        // The body itself stays whole and only the sending is cut: for 100 bytes the limit is 50.
        reply.closeAfter = static_cast<long>(reply.body.size() / 2);
        break;
    }
    return reply;
}

// The checks run from the outside in: method, client header, signature, request name, body. The
// first two fail with an HTTP status; the later ones answer 200 with an error code in the JSON.
HttpTest::Reply Server::Answer(const HttpTest::SeenRequest& request)
{
    if (request.method != "POST")
        return HttpTest::Reply{405, "POST only", {}};
    if (HttpTest::TestServer::HeaderValue(request, Names::kClientHeader) != Names::kClientHeaderValue)
        return HttpTest::Reply{403, "unknown client", {}};
    const std::string account = Param(request, Names::kAccountQuery);
    const std::string stamp = Param(request, Names::kStampQuery);
    const std::string sign = Param(request, Names::kSignQuery);
    // Key, account and stamp are joined in this order with nothing between them; a client must
    // build the same string to get the same digest.
    const std::string expected = Md5Hex(m_SigningKey + account + stamp);
    const auto json = [](std::string body) {
        return HttpTest::Reply{200, std::move(body), {{"Content-Type", "application/json; charset=utf-8"}}};
    };
    // Ignoring case accepts a signature in uppercase hex as well. A missing one is empty and can't
    // match 32 digits.
    if (strcasecmp(sign.c_str(), expected.c_str()) != 0)
        return json(ErrorReply(kBadSignatureCode, "signature mismatch"));

    const std::string name = HttpTest::TestServer::HeaderValue(request, Names::kRequestHeader);
    Kind kind = Kind::Titles;
    uint32_t novelId = 0;
    // The header carries the request name with the novel's id right behind it. The rest must be a
    // number to its end, so a prefix followed by "12" selects novel 12, while "12x" or nothing
    // does not match.
    const auto numbered = [&name, &novelId](const std::string& prefix)
    { return name.rfind(prefix, 0) == 0 && Number(name.substr(prefix.size()), novelId); };
    if (name == Names::kTitlesRequest)
        kind = Kind::Titles;
    else if (numbered(Names::kContentsRequest))
        kind = Kind::Contents;
    else if (numbered(Names::kChangesRequest))
        kind = Kind::Changes;
    else if (numbered(Names::kChapterRequest))
        kind = Kind::Chapter;
    else
        return json(ErrorReply(kUnknownRequestCode, "unknown request"));

    rapidjson::Document document;
    document.Parse(request.body.c_str(), request.body.size());
    if (document.HasParseError() || !document.IsObject())
        return json(ErrorReply(400, "the body is no JSON object"));
    // Only members with string values are kept, so a number sent as a bare JSON number counts as
    // absent. If a name occurs twice, the last value wins.
    std::map<std::string, std::string> body;
    // By index: C++20 finds rapidjson's member iterators' comparisons ambiguous.
    for (rapidjson::SizeType i = 0; i < document.MemberCount(); ++i)
        if (const auto& member = document.MemberBegin()[i]; member.value.IsString())
            body[member.name.GetString()] = member.value.GetString();

    Knob knob = Knob::None;
    std::string reply;
    {
        // Count, knob and body are taken under one lock, so a reply is built from a single state
        // of the catalogue even if SetCatalogue is called meanwhile.
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_Answered[kind];
        if (const auto found = m_Knobs.find(kind); found != m_Knobs.end())
            knob = found->second;
        reply = ReplyBody(kind, novelId, body);
    }
    return Apply(knob, std::move(reply));
}

// Under the lock.
std::string Server::ReplyBody(Kind kind, uint32_t novelId, const std::map<std::string, std::string>& body)
{
    const auto value = [&body](const char* name)
    {
        const auto found = body.find(name);
        return found == body.end() ? std::string() : found->second;
    };
    // A missing or empty field leaves these at 0, so a client that sends no stamp asks for
    // everything newer than 0.
    uint32_t since = 0;
    uint16_t type = 0;
    Number(value(Names::kUpdateStamp), since);
    Number(value(Names::kNovelType), type);
    const Novel* novel = nullptr;
    // Id and type must both match. The loop runs on after a hit, so of two equal entries the later
    // one is used.
    for (const Novel& candidate : m_Novels)
        if (candidate.id == novelId && candidate.type == type)
            novel = &candidate;
    // The titles list needs no novel; the other kinds dereference the pointer below and rely on
    // this return.
    if (kind != Kind::Titles && novel == nullptr)
        return ErrorReply(3, "no such novel");

    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    Key(writer, Names::kErrorCode);
    writer.Int(0);
    Key(writer, Names::kData);
    switch (kind)
    {
    case Kind::Titles:
        writer.StartArray();
        for (const Novel& n : m_Novels)
        {
            // Only strictly newer titles are listed: with since at 5, a title stamped 5 is left
            // out and one stamped 6 is sent.
            if (n.updateStamp <= since)
                continue;
            writer.StartObject();
            Key(writer, Names::kNovelId);
            writer.Uint(n.id);
            Key(writer, Names::kName);
            Text(writer, n.name);
            Key(writer, Names::kCover);
            Text(writer, n.cover);
            Key(writer, Names::kInfoNumber);
            writer.Uint(n.infoNumber);
            Key(writer, Names::kSerialState);
            writer.Uint(n.serialState);
            Key(writer, Names::kSubtitle);
            Text(writer, n.subtitle);
            Key(writer, Names::kNovelType);
            writer.Uint(n.type);
            // Stamps travel as text, as the service's own clients send them back.
            Key(writer, Names::kUpdateStamp);
            Text(writer, std::to_string(n.updateStamp));
            Key(writer, Names::kBadge);
            writer.Uint(n.badge);
            writer.EndObject();
        }
        writer.EndArray();
        break;
    case Kind::Contents:
        writer.StartArray();
        for (const Volume& volume : novel->volumes)
        {
            writer.StartObject();
            Key(writer, Names::kVolumeName);
            Text(writer, volume.name);
            Key(writer, Names::kContentId);
            writer.Uint(volume.contentId);
            Key(writer, Names::kChapters);
            writer.StartArray();
            for (const Chapter& chapter : volume.chapters)
            {
                writer.StartObject();
                Key(writer, Names::kName);
                Text(writer, chapter.name);
                Key(writer, Names::kBadge);
                writer.Uint(chapter.badge);
                Key(writer, Names::kChapterId);
                writer.Uint(chapter.id);
                writer.EndObject();
            }
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        break;
    case Kind::Changes:
        writer.StartArray();
        // An unchanged novel gives an empty array, not an error.
        if (novel->updateStamp > since)
        {
            writer.StartObject();
            Key(writer, Names::kNovelId);
            writer.Uint(novel->id);
            Key(writer, Names::kUpdateStamp);
            Text(writer, std::to_string(novel->updateStamp));
            writer.EndObject();
        }
        writer.EndArray();
        break;
    case Kind::Chapter:
    {
        uint32_t contentId = 0;
        uint32_t chapterId = 0;
        Number(value(Names::kContentId), contentId);
        Number(value(Names::kChapterId), chapterId);
        const Chapter* found = nullptr;
        uint32_t serial = 0;
        for (const Volume& volume : novel->volumes)
            for (const Chapter& chapter : volume.chapters)
            {
                // The break on a hit leaves only the inner loop. This test stops the following
                // volumes from raising serial any further.
                if (found != nullptr)
                    break;
                // The serial runs on across volumes: after a first volume of three chapters, the
                // second chapter of the next volume is number 5.
                ++serial;
                if (volume.contentId == contentId && chapter.id == chapterId)
                {
                    found = &chapter;
                    break;
                }
            }
        // The half-written JSON in buffer is simply dropped, and the error reply replaces it.
        if (found == nullptr)
            return ErrorReply(3, "no such chapter");
        std::vector<std::string> paragraphs = found->paragraphs;
        // A chapter without text records still gets two made-up paragraphs, so a catalogue can
        // leave the texts out.
        if (paragraphs.empty())
            paragraphs = {found->name + " of " + novel->name + ".", "It goes on, as chapters do."};
        std::string text;
        uint32_t words = 0;
        for (const std::string& paragraph : paragraphs)
        {
            text += std::string(Names::kParagraphOpen) + paragraph + Names::kParagraphClose;
            // Adds the paragraph's length in bytes, without the markers around it: "ab" and "cde"
            // give 5.
            words += static_cast<uint32_t>(paragraph.size());
        }
        writer.StartObject();
        Key(writer, Names::kChapterName);
        Text(writer, found->name);
        Key(writer, Names::kText);
        Text(writer, text);
        Key(writer, Names::kWordCount);
        writer.Uint(words);
        Key(writer, Names::kSerialNo);
        writer.Uint(serial);
        Key(writer, Names::kNovelType);
        writer.Uint(novel->type);
        writer.EndObject();
        break;
    }
    }
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}
} // namespace NovelServiceSim
