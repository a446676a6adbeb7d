// Cutting a byte stream into length-prefixed messages however it is split.

#include "common/net/frame_assembler.h"

#include "net_test_util.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringBuilder>

#include <vector>

using namespace sardon::net;
using namespace sardon::net::test;

namespace {

// Three messages: empty body, short body, a body longer than any small chunk.
QByteArray stream()
{
    // The literal is split after \x03 because a hex escape would otherwise take in the letters a,
    // b and c. The explicit length 6 keeps the embedded zero. The three messages are 8, 14 and 48
    // bytes, 70 in all.
    return QByteArray(message(766, {}) + message(259, QByteArray("\x01\x00\x03" "abc", 6)) + message(3073, QByteArray(40, 'x')));
}

// The cuts are ascending absolute offsets. Each feed gets the bytes from the previous cut up to
// this one, and a last feed takes the rest. Example: cuts {9} feed bytes 0..8, then 9..69.
std::vector<QByteArray> feedInPieces(TFrameAssembler &assembler, const QByteArray &bytes,
                                     const std::vector<int> &cuts)
{
    std::vector<QByteArray> out;
    int from = 0;
    auto push = [&](QByteArray m) { out.push_back(std::move(m)); };
    for (int cut : cuts) {
        assembler.feed(bytes.constData() + from, std::size_t(cut - from), push);
        from = cut;
    }
    assembler.feed(bytes.constData() + from, std::size_t(bytes.size() - from), push);
    return out;
}

} // namespace

TEST(FrameAssembler, OneChunkHoldsSeveralMessages)
{
    TFrameAssembler assembler;
    const auto out = feedInPieces(assembler, stream(), {});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], message(766, {}));
    EXPECT_EQ(out[2], message(3073, QByteArray(40, 'x')));
    // Nothing stays buffered once the input ends on a message boundary.
    EXPECT_EQ(assembler.pending(), 0u);
}

class HeaderSplit : public ::testing::TestWithParam<int> {};

// The first chunk ends inside the second message's header, 1..7 bytes in.
TEST_P(HeaderSplit, IsCompletedFromTheNextChunk)
{
    TFrameAssembler assembler;
    const QByteArray bytes = stream();
    // The first message is 8 bytes, so cuts at 9..15 fall inside the second message's 8-byte
    // header.
    const auto out = feedInPieces(assembler, bytes, {8 + GetParam()});
    ASSERT_EQ(out.size(), 3u);
    // The joined output equals the input, so no byte is lost, repeated or moved across a boundary.
    EXPECT_EQ(QByteArray(out[0] + out[1] + out[2]), bytes);
}

// Range's end is exclusive, giving cuts 1 to 7 bytes into the header.
INSTANTIATE_TEST_SUITE_P(Bytes, HeaderSplit, ::testing::Range(1, 8));

TEST(FrameAssembler, SplitAtEveryByteGivesTheSameMessages)
{
    const QByteArray bytes = stream();
    // Every single cut from 1 to 69 bytes is tried, each with a fresh assembler.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        TFrameAssembler assembler;
        const auto out = feedInPieces(assembler, bytes, {cut});
        ASSERT_EQ(out.size(), 3u) << "cut at " << cut;
        EXPECT_EQ(QByteArray(out[0] + out[1] + out[2]), bytes) << "cut at " << cut;
    }
    TFrameAssembler bytewise;
    std::vector<int> cuts;
    // Cuts at every offset feed the stream one byte at a time.
    for (int i = 1; i < bytes.size(); ++i)
        cuts.push_back(i);
    EXPECT_EQ(feedInPieces(bytewise, bytes, cuts).size(), 3u);
}

struct BadLength
{
    const char *name;
    std::int32_t total;
    TFrameAssembler::Status status;
};

class RefusedLength : public ::testing::TestWithParam<BadLength> {};

// Messages before the bad header are delivered; nothing after it, and nothing
// is allocated for the declared size.
TEST_P(RefusedLength, EndsTheStreamKeepingWhatCameBefore)
{
    TFrameFormat format;
    format.maxTotal = 1 << 20;
    TFrameAssembler assembler(format);
    // One valid empty message comes before the bad header and one after it; only the first may
    // come out.
    const QByteArray bytes = message(256, {}) + header(GetParam().total) + message(256, {});
    std::vector<QByteArray> out;
    const auto status = assembler.feed(bytes.constData(), std::size_t(bytes.size()),
                                       [&](QByteArray m) { out.push_back(std::move(m)); });
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(out.size(), 1u);
    // The refused declared length stays readable for reporting.
    EXPECT_EQ(assembler.refusedLength(), GetParam().total);
    // Nothing is held for the declared size, not even the header's own bytes.
    EXPECT_EQ(assembler.pending(), 0u);
    // Refused until reset.
    EXPECT_EQ(assembler.feed(bytes.constData(), 8, [&](QByteArray m) { out.push_back(std::move(m)); }),
              GetParam().status);
    EXPECT_EQ(out.size(), 1u);
    // reset clears the refused state; the next 8 bytes are a whole empty message(256) and are
    // delivered.
    assembler.reset();
    EXPECT_EQ(assembler.feed(bytes.constData(), 8, [&](QByteArray m) { out.push_back(std::move(m)); }),
              TFrameAssembler::Status::Ok);
    EXPECT_EQ(out.size(), 2u);
}

// Totals below 8, the header size, including zero and negatives, give TooShort; totals above
// maxTotal (1 << 20 = 1048576) give TooLong.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedLength,
    ::testing::Values(BadLength{"zero", 0, TFrameAssembler::Status::TooShort},
                      BadLength{"seven", 7, TFrameAssembler::Status::TooShort},
                      BadLength{"negative", -5, TFrameAssembler::Status::TooShort},
                      BadLength{"overCap", (1 << 20) + 1, TFrameAssembler::Status::TooLong},
                      BadLength{"huge", 0x7FFFFFFF, TFrameAssembler::Status::TooLong}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FrameAssembler, HeaderAloneAtTheCapIsHeldNotAllocatedTwice)
{
    TFrameFormat format;
    format.maxTotal = 64;
    TFrameAssembler assembler(format);
    // 8 + 56 = 64, exactly maxTotal, so a message of the maximum size must still be accepted.
    const QByteArray bytes = message(1, QByteArray(56, 'y'));
    std::vector<QByteArray> out;
    assembler.feed(bytes.constData(), 10, [&](QByteArray m) { out.push_back(std::move(m)); });
    EXPECT_TRUE(out.empty());
    // The header and 2 body bytes are held until the rest of the message arrives.
    EXPECT_EQ(assembler.pending(), 10u);
    assembler.feed(bytes.constData() + 10, std::size_t(bytes.size() - 10),
                   [&](QByteArray m) { out.push_back(std::move(m)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], bytes);
}
