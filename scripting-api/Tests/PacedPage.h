#pragma once
// An answer whose body the test lets through one piece at a time, so that a test can read a
// download's bytes so far while the transport thread is writing the next piece. The answer's
// head goes with its first piece.
#include "tools/httptest/PieceGate.h"
#include "tools/httptest/TestServer.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
class PacedPage
{
public:
    static constexpr size_t kPiece = 4096;
    static constexpr size_t kPieces = 64;

    // The page starts with head, the rest a pattern of letters.
    PacedPage(HttpTest::TestServer& server, const std::string& path, int status, const std::string& head = "")
        : m_Page(kPiece * kPieces, '\0'), m_Gate(std::make_shared<HttpTest::PieceGate>())
    {
        for (size_t i = 0; i < m_Page.size(); ++i)
            m_Page[i] = static_cast<char>('a' + (i * 13 + i / kPiece) % 26);
        m_Page.replace(0, head.size(), head);
        server.Custom(path,
                      [gate = m_Gate, page = m_Page, status](const HttpTest::SeenRequest&)
                      {
                          HttpTest::Reply reply;
                          reply.status = status;
                          reply.body = page;
                          reply.pieceBytes = kPiece;
                          reply.pace = [gate](size_t sent) { return gate->WaitForPiece(sent / kPiece); };
                          return reply;
                      });
    }
    PacedPage(const PacedPage&) = delete;
    PacedPage& operator=(const PacedPage&) = delete;
    // Nothing stays held once the test ends, whatever it checked.
    ~PacedPage() { m_Gate->Open(); }

    // Lets one more piece through, while any is left.
    void ReleaseNext()
    {
        if (m_Released < kPieces)
            m_Gate->Release(++m_Released);
    }
    // One read of the bytes so far: checks them against the page and, once every piece let
    // through has arrived, lets the next one through, so each piece arrives while the test reads.
    void Read(const std::vector<uint8_t>& bytes)
    {
        m_AllPrefixes = m_AllPrefixes && IsPrefix(bytes);
        m_ReadsWithData += bytes.empty() ? 0 : 1;
        if (bytes.size() >= m_Released * kPiece)
            ReleaseNext();
    }
    bool AllReadsWerePrefixes() const { return m_AllPrefixes; }
    size_t ReadsWithData() const { return m_ReadsWithData; }
    const std::string& Page() const { return m_Page; }
    // Whether the bytes are the page's first bytes.
    bool IsPrefix(const std::vector<uint8_t>& bytes) const
    {
        return bytes.size() <= m_Page.size() && std::equal(bytes.begin(), bytes.end(), m_Page.begin());
    }

private:
    std::string m_Page;
    std::shared_ptr<HttpTest::PieceGate> m_Gate;
    size_t m_Released = 0;
    bool m_AllPrefixes = true;
    size_t m_ReadsWithData = 0;
};
} // namespace ScriptingApiTesting
