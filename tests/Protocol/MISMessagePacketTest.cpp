/*
 * These tests pin how a packet is written, read back through a cursor and handed to a command
 * body's decoder. Appends add big-endian fields at the end, while reads move a separate cursor and
 * throw MISData::RangeError when the bytes run out. unpackFrom and readGuarded turn that end of
 * data into a false result, so a decoder keeps the fields it had already read. The packet version
 * is shared by the whole process, which is why the fixture sets it before each test and the last
 * test runs in a child process.
 */
#include "support/AppFixture.h"
#include "support/Hex.h"

#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/MISProtocol.h"

#include <cstdlib>
#include <limits>

using testsupport::hex;
using testsupport::toHex;

namespace {

// A reply body shaped like the real ones: fixed fields, a string, a list with an
// int32 count and a flag at the end.
class SampleReply : public MISProtocol {
public:
    int16_t kind = 0;
    // Stays nullopt until the string has been read whole, which tells a body that ended early from
    // one carrying an empty title.
    std::optional<std::string> title;
    std::vector<int64_t> ids;
    bool flag = false;
    // Kept apart from ids.size() so that a test can compare the count the body claims with the ids
    // that were really there.
    int32_t announced = 0;

    // Each member is assigned as soon as its read succeeds, so a read that throws leaves the
    // earlier members filled and the later ones at their defaults. The ids are pushed one at a
    // time and nothing is reserved from the announced count, so a huge count costs no memory up
    // front.
    void clientUnpackImpl(MISMessagePacket& p) override {
        kind = p.readShort();
        title = p.readUTF8String();
        announced = p.readInt();
        for (int32_t i = 0; i < announced; ++i) ids.push_back(p.readLong());
        flag = p.readByte() != 0;
    }
};

} // namespace

class MISMessagePacketTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        MISMessagePacket::setPacketVersion(1.5); // what the session controller sets
    }
};

TEST_F(MISMessagePacketTest, HeartbeatRequestIsCommandCodeAndVersion) {
    auto packet = MISMessagePacket::packetFromCommand(0x0105);
    // The command code takes two bytes, and the version follows as an eight-byte big-endian
    // double: 1.5 is 3F F8 and six zeros.
    EXPECT_EQ(toHex(packet->data()), "01 05 3F F8 00 00 00 00 00 00");
    // Appending the header leaves the read cursor at the start.
    EXPECT_EQ(packet->currentPostion(), 0);
}

TEST_F(MISMessagePacketTest, RequestBodyFollowsTheHeader) {
    auto packet = MISMessagePacket::packetFromCommand(0x1201);
    packet->appendUTF8String("138");
    packet->appendInt(0x01020001);
    packet->appendByte(1);
    packet->appendData(hex("DE AD"));
    // A null source adds nothing even with a count of 3, so the expected bytes end at DE AD.
    packet->appendData(nullptr, 3);
    EXPECT_EQ(toHex(packet->data()), "12 01 3F F8 00 00 00 00 00 00 00 03 31 33 38 01 02 00 01 01 DE AD");
}

TEST_F(MISMessagePacketTest, EachReadMovesTheCursorByItsWidth) {
    auto packet = MISMessagePacket::initWithData(
        hex("80 FF FF 00 00 01 00 FF FF FF FF FF FF FF FE 3F F8 00 00 00 00 00 00 00 03 61 62 63 0A 0B 0C"));
    // Integers are read as signed: 0x80 gives -128 and FF FF gives -1.
    EXPECT_EQ(packet->readByte(), -128);
    EXPECT_EQ(packet->currentPostion(), 1);
    EXPECT_EQ(packet->readShort(), -1);
    EXPECT_EQ(packet->currentPostion(), 3);
    EXPECT_EQ(packet->readInt(), 256);
    EXPECT_EQ(packet->currentPostion(), 7);
    EXPECT_EQ(packet->readLong(), -2);
    EXPECT_EQ(packet->currentPostion(), 15);
    EXPECT_EQ(packet->readDouble(), 1.5);
    EXPECT_EQ(packet->currentPostion(), 23);
    EXPECT_EQ(packet->readUTF8String(), std::optional<std::string>("abc"));
    // A string moves the cursor by its two-byte length and its content, here 2 + 3 from 23 to 28.
    EXPECT_EQ(packet->currentPostion(), 28);
    EXPECT_EQ(toHex(packet->readData(2)), "0A 0B");
    EXPECT_EQ(packet->currentPostion(), 30);
    EXPECT_EQ(packet->remaining(), 1u);
    EXPECT_TRUE(packet->readData(0).empty());
    EXPECT_EQ(packet->currentPostion(), 30);
}

TEST_F(MISMessagePacketTest, AStringFieldThatDoesNotFitIsRefusedAndMarksThePacket) {
    auto packet = MISMessagePacket::packetFromCommand(0x6103);
    // 65535 is the largest length the two-byte prefix can hold; one byte more has to be refused.
    EXPECT_TRUE(packet->appendUTF8String(std::string(65535, 'a')));
    EXPECT_FALSE(packet->hasRefusedField());
    const size_t before = packet->length();
    EXPECT_FALSE(packet->appendUTF8String(std::string(65536, 'a')));
    EXPECT_TRUE(packet->hasRefusedField());
    EXPECT_EQ(packet->length(), before) << "nothing of the refused field is written";
    // Later fields do not make the packet whole again.
    EXPECT_TRUE(packet->appendUTF8String("abc"));
    EXPECT_TRUE(packet->hasRefusedField());
}

TEST_F(MISMessagePacketTest, InvalidUTF8IsReplacedAndStillMovesTheCursor) {
    auto packet = MISMessagePacket::initWithData(hex("00 02 C3 28 00 00"));
    // C3 opens a two-byte sequence, but 28 is a plain "(" and cannot continue it, so only C3 is
    // replaced. The cursor moves by the four bytes on the wire, not by the length of the repaired
    // text, which would put it at 6.
    EXPECT_EQ(packet->readUTF8String(), std::optional<std::string>("\uFFFD("));
    EXPECT_EQ(packet->currentPostion(), 4);
    EXPECT_EQ(packet->readUTF8String(), std::optional<std::string>("")); // empty, not nil
    EXPECT_EQ(packet->currentPostion(), 6);
}

// A long field is read where it lies: the view holds the bytes and moves the cursor as
// readData does, refuses what readData refuses, and the cursor goes back where it was.
TEST_F(MISMessagePacketTest, AViewReadsBytesInPlaceAndTheCursorGoesBackWhereItWas) {
    auto packet = MISMessagePacket::initWithData(hex("00 01 61 62 63 0A"));
    EXPECT_EQ(packet->readShort(), 1);
    const int32_t at = packet->currentPostion();
    EXPECT_EQ(packet->readView(3), "abc");
    EXPECT_EQ(packet->currentPostion(), 5);
    // Only one byte is left after position 5, so a view of two is refused and the cursor stays.
    EXPECT_THROW(packet->readView(2), MISData::RangeError);
    EXPECT_THROW(packet->readView(-1), MISData::RangeError);
    EXPECT_EQ(packet->currentPostion(), 5);
    packet->rewindTo(at);
    EXPECT_EQ(packet->currentPostion(), 2);
    EXPECT_EQ(toHex(packet->readData(4)), "61 62 63 0A");
    // A place outside the packet is no place the cursor was: it stays.
    packet->rewindTo(7);
    packet->rewindTo(-1);
    EXPECT_EQ(packet->currentPostion(), 6);
}

TEST_F(MISMessagePacketTest, AFailedReadLeavesTheCursorWhereItWas) {
    auto packet = MISMessagePacket::initWithData(hex("00 01 00 05 61"));
    EXPECT_EQ(packet->readShort(), 1);
    // The prefix announces 5 bytes but only one follows. The prefix itself was readable, so the
    // cursor has to end up in front of it again, at 2, or the last readShort would not give 5.
    EXPECT_THROW(packet->readUTF8String(), MISData::RangeError);
    EXPECT_THROW(packet->readInt(), MISData::RangeError);
    EXPECT_THROW(packet->readData(4), MISData::RangeError);
    EXPECT_THROW(packet->readData(-1), MISData::RangeError);
    // Position 2 plus this count does not fit in an int32, so a bounds check adding the two in
    // that type would overflow.
    EXPECT_THROW(packet->readData(std::numeric_limits<int32_t>::max()), MISData::RangeError);
    EXPECT_EQ(packet->currentPostion(), 2);
    EXPECT_EQ(packet->readShort(), 5);
}

TEST_F(MISMessagePacketTest, InitWithDataTakesACopy) {
    auto bytes = hex("01 02");
    auto packet = MISMessagePacket::initWithData(bytes);
    // Changing the source afterwards shows that the packet does not share its storage.
    bytes[0] = 0xFF;
    EXPECT_EQ(toHex(packet->data()), "01 02");
    EXPECT_EQ(MISMessagePacket::create()->length(), 0u);
}

TEST_F(MISMessagePacketTest, PacketDecodeFromDataSkipsOneInt) {
    auto packet = MISMessagePacket::packetDecodeFromData(hex("00 00 00 09 12 34"));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->currentPostion(), 4);
    EXPECT_EQ(packet->readShort(), 0x1234);
    // Three bytes cannot hold the int to be skipped, so the result is null rather than an
    // exception.
    EXPECT_EQ(MISMessagePacket::packetDecodeFromData(hex("00 00 00")), nullptr);
}

TEST_F(MISMessagePacketTest, DecoderStopsQuietlyWhereTheBodyEnds) {
    // kind=7, title="hi", two ids, flag=1
    const auto full = hex("00 07 00 02 68 69 00 00 00 02 00 00 00 00 00 00 00 0B 00 00 00 00 00 00 00 0C 01");
    struct Expect {
        // Number of leading bytes kept from the 27-byte body. The fields end at offsets 2 (kind),
        // 6 (title), 10 (count), 18 and 26 (ids) and 27 (flag), so a cut at 17 leaves 7 of the
        // first id's 8 bytes and no id is stored.
        size_t cut;
        int16_t kind;
        std::optional<std::string> title;
        size_t ids;
        bool flag;
    } cases[] = {
        {0, 0, std::nullopt, 0, false},  {1, 0, std::nullopt, 0, false},  // ends inside the first field
        {2, 7, std::nullopt, 0, false},  {5, 7, std::nullopt, 0, false},  // ends inside the string
        {6, 7, "hi", 0, false},          {17, 7, "hi", 0, false},          // ends inside the first id
        {18, 7, "hi", 1, false},         {26, 7, "hi", 2, false},          // before the flag
        {full.size(), 7, "hi", 2, true},
    };
    for (const auto& c : cases) {
        auto packet = MISMessagePacket::initWithData(std::vector<uint8_t>(full.begin(), full.begin() + c.cut));
        SampleReply reply;
        const bool complete = reply.unpackFrom(*packet);
        EXPECT_EQ(complete, c.cut == full.size()) << "cut " << c.cut;
        EXPECT_EQ(reply.kind, c.kind) << "cut " << c.cut;
        EXPECT_EQ(reply.title, c.title) << "cut " << c.cut;
        EXPECT_EQ(reply.ids.size(), c.ids) << "cut " << c.cut;
        EXPECT_EQ(reply.flag, c.flag) << "cut " << c.cut;
        // A read that fails must not carry the cursor beyond the shortened body.
        EXPECT_LE(static_cast<size_t>(packet->currentPostion()), c.cut);
    }
}

TEST_F(MISMessagePacketTest, HugeAnnouncedCountEndsAtTheEndOfTheBody) {
    // Kind 1, an empty title, a count of 0x7FFFFFFF and a single id. The second readLong finds no
    // bytes and ends the loop.
    auto packet = MISMessagePacket::initWithData(hex("00 01 00 00 7F FF FF FF 00 00 00 00 00 00 00 05"));
    SampleReply reply;
    EXPECT_FALSE(reply.unpackFrom(*packet));
    EXPECT_EQ(reply.announced, 0x7FFFFFFF);
    EXPECT_EQ(reply.ids, std::vector<int64_t>{5});
}

TEST_F(MISMessagePacketTest, ZeroPaddingAfterABodyReadsAsZeros) {
    // A received packet keeps its frame's padding: a decoder reading a little past
    // the body reads zeros rather than stopping.
    MISMessagePacket request;
    request.appendShort(0x1102);
    request.appendShort(0);
    request.appendByte(1);
    auto frame = request.encrypt(); // 5 bytes → padded with 3 zeros
    auto packet = MISMessagePacket::decryptFromData(frame);
    ASSERT_TRUE(packet);
    packet->readShort();
    packet->readShort();
    EXPECT_EQ(packet->readByte(), 1);
    // Starts at a value that zero padding cannot produce, so the final check proves that the read
    // took place.
    int32_t padding = -1;
    // The cursor is at 5 of 8 bytes. The first short takes two padding zeros, and the second finds
    // one byte left and throws, which readGuarded reports as false.
    EXPECT_FALSE(MISMessagePacket::readGuarded([&] {
        padding = packet->readShort();
        packet->readShort();
    }));
    EXPECT_EQ(padding, 0);
}

TEST_F(MISMessagePacketTest, BaseCommandBodyDoesNothingEitherWay) {
    auto packet = MISMessagePacket::packetFromCommand(0x1103);
    MISProtocol body;
    body.clientPackImpl(*packet);
    // Still just the 10-byte header: the base class appends nothing, and its unpack reads nothing,
    // so it counts as complete.
    EXPECT_EQ(packet->length(), 10u);
    EXPECT_TRUE(body.unpackFrom(*packet));
    EXPECT_EQ(packet->currentPostion(), 0);
}

// The version is process-wide and set once, so it is checked in a process of its own.
TEST(MISMessagePacketVersionTest, FirstSetVersionStaysForTheProcess) {
    // In this style the child runs the test binary afresh, so it starts with no version set even
    // when earlier tests have set one here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With no version set, the header is the command code alone. The second set is ignored, so 1.5
    // stays. The checks are gathered into one bool because the exit code is what carries the
    // result back to the parent.
    EXPECT_EXIT(
        {
            bool ok = MISMessagePacket::PacketVersion() == 0 &&
                      toHex(MISMessagePacket::packetFromCommand(0x0105)->data()) == "01 05";
            MISMessagePacket::setPacketVersion(1.5);
            MISMessagePacket::setPacketVersion(2.0);
            ok = ok && MISMessagePacket::PacketVersion() == 1.5 &&
                 toHex(MISMessagePacket::packetFromCommand(0x0105)->data()) == "01 05 3F F8 00 00 00 00 00 00";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
