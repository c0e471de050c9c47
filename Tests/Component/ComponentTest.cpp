/*
 * Tests the component interfaces that a host obtains by name from the factory: a stream object
 * that is fed bytes and asked for frames, and a file parser that delivers frames to a function on
 * its own thread. Frames arrive as a map of named numbers plus a data object. Most checks pair an
 * operation's result with the last error it leaves, which is preset so that an untouched error
 * shows. Parse gathers the calls of one file parse and returns after the final one. The last tests
 * act on a parser from several threads while it runs.
 */
#include "Formats/KxavSamples.h"
#include "Support/LogCapture.h"
#include "VexilComponents.h"

#include <gmock/gmock.h>

#include <future>
#include <numeric>
#include <thread>

namespace Tovra::Vexil {
namespace {

using namespace Testing;
using testing::IsSupersetOf;
using DataPtr = Memory::TSharedPtr<IVexilData>;

// Set before an operation; if it is still there afterwards, the operation did not record any
// error, not even success.
constexpr int kUntouched = -1;

Component::TComPtr<IVexil> NewStream(const char* type = "UNKNOWN")
{
    // Called before every creation, so that each test also works when run alone or in another
    // order.
    initVexilComponentLibrary();
    return Component::createComponent<IVexil>("Vexil", type);
}

Component::TComPtr<IFileParser> NewFile(const char* type = "UNKNOWN")
{
    initVexilComponentLibrary();
    return Component::createComponent<IFileParser>("FileParser", type);
}

/// An operation's result, with the last error that it left.
#define EXPECT_OUTCOME(operation, result, error)                                                                       \
    do {                                                                                                               \
        Fundo::setLastError(kUntouched);                                                                               \
        EXPECT_EQ(operation, result);                                                                                  \
        EXPECT_EQ(Fundo::getLastError(), error);                                                                       \
    } while (false)

// Copies the body of the frame only; getBuffer and getLen would give the whole frame with its
// header.
Bytes Payload(IVexilData& data)
{
    return Bytes(data.getStreamBuffer(), data.getStreamBuffer() + data.getStreamLen());
}

// Holds copies, because the map and the data are lent to the callback by reference.
struct Delivery {
    InfoMap info;
    Bytes payload;
};

/// Every call of the frame function, the final one included. `onCall` runs inside each.
std::vector<Delivery> Parse(
    IFileParser& parser, const std::function<void()>& onCall = [] {})
{
    std::vector<Delivery> calls;
    // Shared with the callback, so the promise outlives this function: the worker may still be
    // inside set_value when the wait below ends. The other captures are references, which is
    // enough because they are last used before set_value.
    const auto finished = std::make_shared<std::promise<void>>();
    const std::future<void> end = finished->get_future();
    const bool started = parser.startParse([&, finished](InfoMap& info, IVexilData& data) {
        // Recorded before `onCall` runs, and the promise is set after it, so whatever a test does
        // in the final call is complete when Parse returns.
        calls.push_back({info, Payload(data)});
        onCall();
        if (!info.contains("fileindex"))
            finished->set_value();
        return true;
    });
    // A refused start makes no calls, not even the final one, so waiting would never end. The
    // result is then empty.
    if (started)
        end.wait();
    return calls;
}

std::vector<KxavFrame> Clip()
{
    return KxavClip(H264Clip(), kKxavCodecH264);
}

TEST(ComponentLibrary, RegistersFromSeveralThreadsAtOnce)
{
    const LogCapture log;
    {
        std::vector<std::jthread> hosts;
        for (int i = 0; i < 4; ++i)
            hosts.emplace_back([] { EXPECT_TRUE(NewStream("AVC") && NewFile("MP4")); });
    }
    // Four threads create two components each, and each creation initialises the library, which
    // logs one line: eight in all.
    EXPECT_THAT(log.Lines(), testing::AllOf(testing::SizeIs(8), testing::Each("Vexil 1.3.44.38502, Feb  1 2019")));
    EXPECT_STREQ(GetVexilComponentLibraryVersion(), "1.3.44.38502");
    EXPECT_STREQ(dynamic_cast<IVexil::IFactory&>(*Component::findFactory("Vexil")).getLocation(), "Local");
    // A registered name is refused when it belongs to another interface, and the line below shows
    // that names are case-sensitive.
    EXPECT_FALSE(Component::createComponent<IVexil>("FileParser"));
    EXPECT_FALSE(Component::createComponent<IVexil>("vexil"));

    std::vector<size_t> lengths;
    for (int code = 0; code <= 10; ++code)
        lengths.push_back(Fundo::getErrorMessage(code).size());
    // Lengths are in bytes. Codes 0 to 9 have a message, and 10 is the first without one.
    EXPECT_THAT(lengths, testing::ElementsAre(4, 8, 18, 12, 8, 30, 12, 26, 12, 12, 0));
    EXPECT_EQ(Fundo::getErrorMessage(0), "\xB3\xC9\xB9\xA6");
}

/// In the Itanium C++ ABI a pointer to a virtual function holds its table offset plus 1; a destructor takes two
/// entries.
template <class... Operations>
std::vector<size_t> Slots(Operations... operations)
{
    // A member function pointer is two words here, and the first holds the offset plus 1. For the
    // entry at offset 16 it is 17; 17 / 8 is 2, and taking off 1 counts the two destructor entries
    // as one, which gives slot 1.
    return {(std::bit_cast<std::array<size_t, 2>>(operations)[0] / sizeof(void*) - 1)...};
}

TEST(ComponentLibrary, SlotsAreWhereHostsExpectThem)
{
    using S = IVexil;
    using F = IFileParser;
    using D = IVexilData;
    // Hosts call by position in the table, so moving or inserting a function breaks them. The
    // reserved functions count down, from rev_func24 in slot 12 to rev_func1 in slot 35; a new
    // function has to use up a reserved slot to keep the end at 35.
    EXPECT_THAT(Slots(&S::destroy, &S::getVersion, &S::addRef, &S::release, &S::put, &S::get, &S::clearBuffer,
                      &S::setParam, &S::getParam, &S::setExtInfo, &S::GetParseType, &S::rev_func24, &S::rev_func1),
                testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 35));
    EXPECT_THAT(Slots(&F::open, &F::close, &F::startParse, &F::getProcess, &F::getFrameDataByIndexInfo, &F::getFileInfo,
                      &F::setExtInfo, &F::GetParseType, &F::rev_func23, &F::rev_func1),
                testing::ElementsAre(5, 6, 7, 8, 9, 10, 11, 12, 13, 35));
    EXPECT_THAT(Slots(&D::getBuffer, &D::getLen, &D::getStreamBuffer, &D::getStreamLen, &D::rev_func6, &D::rev_func1),
                testing::ElementsAre(1, 2, 3, 4, 5, 10));
    EXPECT_THAT(Slots(&S::IFactory::getLocation, &S::IFactory::create, &F::IFactory::getLocation, &F::IFactory::create),
                testing::ElementsAre(1, 2, 1, 2));
    EXPECT_OUTCOME(NewStream()->rev_func7(), false, kComponentNotProvided);
}

TEST(ComponentLibrary, AHostGetsTheFramesOfTheCInterface)
{
    std::vector<KxavFrame> clip = Clip();
    // Parsed before the clip is encrypted below, so the expected listing describes the clear
    // bodies that the host has to recover with the key.
    const Frames plain = ParseStream(BuildKxav(clip));
    ASSERT_EQ(plain.size(), clip.size());
    std::string expected;
    // The host is expected to list the same frames three times, in this order, once for each way
    // of reading them.
    for (const std::string road : {"stream", "file", "index"}) {
        for (const Frame& frame : plain)
            expected += road + (frame.frametype == VX_FRAME_VIDEO ? " V: " : " A: ") + std::to_string(frame.timestamp) +
                        " ms, " + std::to_string(frame.body.size()) + " bytes, sum " +
                        std::to_string(std::accumulate(frame.body.begin(), frame.body.end(), 0U)) + "\n";
    }

    for (KxavFrame& frame : clip)
        frame.EncryptWhole();
    const TempFile recording(BuildKxav(clip)), key(kAesKey), output({});
    const std::string command =
        "'" VEXIL_COMPONENT_HOST "' '" + recording.Path() + "' '" + key.Path() + "' > '" + output.Path() + "'";
    // The host is a separate program run by the shell; 0 means that it ran and reported success.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes listing = ReadFile(output.Path());
    EXPECT_EQ(std::string(listing.begin(), listing.end()), expected);
}

TEST(StreamComponent, ReportsEachOutcome)
{
    // Type names are case-sensitive: the lower-case name still yields an object, but its type is
    // unknown. "KXAV" further down is recognised as type 6.
    const auto stream = NewStream("kxav");
    int type = -1;
    long long value = -1;
    InfoMap info{{"the host's own", 7}};
    const DataPtr earlier = std::make_shared<CVexilDataImpl>();
    DataPtr data = earlier;
    EXPECT_OUTCOME(stream->GetParseType(&type), false, kComponentTypeUnknown);
    EXPECT_EQ(type, 0);
    EXPECT_OUTCOME(stream->GetParseType(nullptr), false, kComponentBadParameter);
    EXPECT_OUTCOME(stream->put("noise", 5), false, kComponentUnsupported);
    // The text has far fewer bytes than stated, so the length must be rejected before anything is
    // read.
    EXPECT_OUTCOME(stream->put("noise", UINT_MAX), false, kComponentBadParameter);
    // Without a frame, `get` must leave the map, the data pointer and the last error as they were,
    // which the two lines below and the macro check.
    EXPECT_OUTCOME(stream->get(info, data), false, kUntouched);
    EXPECT_EQ(info, (InfoMap{{"the host's own", 7}}));
    EXPECT_EQ(data, earlier);
    EXPECT_OUTCOME(stream->clearBuffer(), true, kComponentOk);
    EXPECT_OUTCOME(stream->setParam(nullptr, 1), false, kUntouched);
    EXPECT_OUTCOME(stream->getParam(nullptr, value), false, kUntouched);
    EXPECT_OUTCOME(stream->setExtInfo("encryptkey_aes", kAesKey.data(), 16), true, kComponentOk);
    EXPECT_OUTCOME(stream->setExtInfo("encryptkey_aes256", kAesKey.data(), 0), false, kComponentBadParameter);
    // An unknown name fails without recording an error, unlike a known name with a bad length just
    // above.
    EXPECT_OUTCOME(stream->setExtInfo("encryptkey", kAesKey.data(), 16), false, kUntouched);
    EXPECT_OUTCOME(stream->setExtInfo(nullptr, kAesKey.data(), 16), false, kUntouched);

    EXPECT_TRUE(NewStream("KXAV")->getParam("streamtype", value) && value == 6);
    EXPECT_TRUE(NewStream("ASF")->GetParseType(&type) && type == VX_PARSE_FILE);
}

TEST(StreamComponent, TakesAndAnswersSettingsByName)
{
    const auto stream = NewStream("RTP");
    const std::pair<const char*, long long> settings[] = {
        {"rtp_audio_encode_type", VX_ENCODE_G711A}, {"rtp_audio_payload_type", 8}, {"rtp_audio_sample", 16000}};
    for (const auto& [name, setting] : settings) {
        long long value = -1;
        EXPECT_OUTCOME(stream->setParam(name, setting), true, kUntouched);
        EXPECT_OUTCOME(stream->getParam(name, value), true, kUntouched);
        EXPECT_EQ(value, setting) << name;
    }

    const Bytes samples(160, 0xD5);
    // The second byte, 0x88, is the marker bit plus payload type 8, the type set above. The sample
    // rate read back below is the configured 16000, although RTP's own type 8 means 8000.
    const Bytes packet = Concat({{0x80, 0x88, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, samples});
    ASSERT_TRUE(stream->put(packet.data(), packet.size()));
    InfoMap info;
    DataPtr data;
    ASSERT_TRUE(stream->get(info, data));
    EXPECT_THAT(info, IsSupersetOf(InfoMap{{"frametype", 'A'}, {"encodetype", 28}, {"samplespersec", 16000}}));
    EXPECT_EQ(Payload(*data), samples);

    // Each type accepts only settings of its own: the RTP setting is refused by a PS stream and by
    // one of unknown type.
    EXPECT_OUTCOME(NewStream("PS")->setParam("drop_frames_before_i", 1), true, kUntouched);
    EXPECT_OUTCOME(NewStream("PS")->setParam("rtp_audio_sample", 8000), false, kUntouched);
    EXPECT_OUTCOME(NewStream()->setParam("rtp_audio_sample", 8000), false, kUntouched);
}

TEST(StreamComponent, PublishesEveryKeyOfAPicture)
{
    KxavFrame picture = Clip()[0];
    picture.descriptors = EveryPictureDescriptor();
    Bytes bytes = picture.Build();
    const auto stream = NewStream("KXAV");
    ASSERT_TRUE(stream->put(bytes.data(), bytes.size()));
    InfoMap info{{"the host's own", 7}};
    DataPtr data;
    ASSERT_TRUE(stream->get(info, data));

    EXPECT_EQ(Bytes(data->getBuffer(), data->getBuffer() + data->getLen()), bytes);
    EXPECT_EQ(Payload(*data), picture.payload);
    // The map carries this address as a number, and it is read while `data` and `bytes` are still
    // alive. It differs from run to run, so it is removed before the maps are compared.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(info["digtalsignatureencdecptr"]), 3), "sig");
    info.erase("digtalsignatureencdecptr");

    // The whole map is compared, so a missing or additional key fails, as does a corrected
    // spelling: hosts look keys up exactly as written here. The host's own entry has to survive,
    // since `get` adds to the map it is given.
    InfoMap expected{{"the host's own", 7},
                     {"frametype", 'V'},
                     {"framesubtype", 1},
                     {"encodetype", 2},
                     {"streamtype", 0},
                     {"frameseq", picture.sequence},
                     {"valid", 0},
                     {"framedatalen", bytes.size()},
                     {"framebodylen", picture.payload.size()},
                     {"headerlen", 24 + picture.descriptors.size()},
                     {"rate", 30},
                     {"width", 320},
                     {"height", 240},
                     {"deinterlace", 1},
                     {"year", 2019},
                     {"month", 2},
                     {"day", 5},
                     {"hour", 5},
                     {"minute", 43},
                     {"second", 11},
                     {"millisecond", 500},
                     {"timestamp", picture.timestamp},
                     {"fogthmode", 9},
                     {"fogthintension", 10},
                     {"fogairlightmode", 11},
                     {"fogairlightintension", 12},
                     {"svcalllevels", 2},
                     {"svclevelorder", 1},
                     {"tpcompanytype", 263},
                     {"tpstreamheaderlen", 264},
                     {"customchangetype", 1},
                     {"custonchangelen", 2},
                     {"custonchangevalue", 3},
                     {"ratevalue", 30000},
                     {"ratedenominator", 1001},
                     {"n_slice", 2},
                     {"m_slice", 1},
                     {"fisheyegain", 4},
                     {"fisheyedenoiselevel", 5},
                     {"fishinstallstyle", 6},
                     {"fisheyecorrectmode", 13},
                     {"fisheyecircle_x", 270},
                     {"fisheyecircle_y", 271},
                     {"fisheyeradius", 272},
                     {"digtalsignaturesamplelen", 0x030201},
                     {"digtalsignatureencdeclen", 3},
                     {"digtalsignaturedigestalgorithm", 1},
                     {"digtalsignatureencryptalogrithm", 0},
                     {"ratiowidth", 16},
                     {"ratioheigth", 9},
                     {"ratioencodewidth", 4},
                     {"ratioencodeheight", 3},
                     {"rotationangle", 3}};
    for (const std::string n : {"1", "2"}) {
        // The values are signed: 0x8181 as 16 bits is -32383, and the offset below is negative as
        // well. Block keys are numbered from 1.
        for (const char* edge : {"blockpos_left_", "blockpos_top_", "blockpos_right_", "blockpos_bottom_"})
            expected[edge + n] = static_cast<int16_t>(0x8181);
        expected["blockdata_offset_" + n] = static_cast<int32_t>(0x81818181);
    }
    EXPECT_EQ(info, expected);
}

TEST(StreamComponent, AnInheritedBlockTableIsNotReadFromThePayloadOrBeyond)
{
    // Only the first frame has descriptors; the others inherit its slice count of 2. The second
    // has enough payload to be mistaken for a table, and the third ends the buffer after 16 bytes.
    Bytes bytes = BuildKxav({{.descriptors = EveryPictureDescriptor(), .payload = Bytes(9)},
                             {.type = kKxavP, .sequence = 1, .payload = Bytes(500)},
                             {.type = kKxavP, .sequence = 2, .payload = Bytes(16)}});
    const auto stream = NewStream("KXAV");
    ASSERT_TRUE(stream->put(bytes.data(), bytes.size()));
    for (const bool hasTable : {true, false, false}) {
        // A new map for each frame, because `get` does not remove keys and the first frame's table
        // would otherwise seem to be in the others.
        InfoMap info;
        DataPtr data;
        ASSERT_TRUE(stream->get(info, data));
        EXPECT_EQ(info["n_slice"], 2);
        EXPECT_EQ(info.contains("blockpos_left_1"), hasTable);
    }
}

TEST(FileComponent, ReportsEachOutcome)
{
    const auto parser = NewFile();
    const TempFile noise(Bytes(100, 0x55));
    int type = -1;
    InfoMap info;
    DataPtr data;
    EXPECT_OUTCOME(parser->open(nullptr), false, kComponentInvalidHandle);
    EXPECT_OUTCOME(parser->open("/no/such/file"), false, kComponentFileOpen);
    // Opening does not look at the format, so noise opens without complaint and is refused only
    // when its type is asked for or a parse is started.
    EXPECT_OUTCOME(parser->open(noise.Path().c_str()), true, kComponentOk);
    EXPECT_OUTCOME(parser->GetParseType(&type), false, kComponentTypeUnknown);
    EXPECT_OUTCOME(parser->GetParseType(nullptr), false, kComponentBadParameter);
    EXPECT_OUTCOME(parser->startParse({}), false, kComponentBadParameter);
    EXPECT_OUTCOME(Parse(*parser).size(), 0U, kComponentUnsupported);
    EXPECT_OUTCOME(parser->getFrameDataByIndexInfo(info, data), false, kComponentBadParameter);
    // Looking up the three missing keys adds them to the caller's map with the value 0, even
    // though the call fails.
    EXPECT_EQ(info, (InfoMap{{"fileindex", 0}, {"fileoffset", 0}, {"headerlen", 0}}));
    // Unlike a stream, a file parser accepts an unknown name, and with no bytes at all, as long as
    // the pointer is not null.
    EXPECT_OUTCOME(parser->setExtInfo("foo", "", 0), true, kUntouched);
    EXPECT_OUTCOME(parser->setExtInfo("foo", nullptr, 0), false, kUntouched);
    EXPECT_OUTCOME(parser->close(), true, kComponentOk);
}

TEST(FileComponent, TheFinalCallSeesTheFailureOfAParse)
{
    const auto parser = NewFile("KXAV");
    ASSERT_TRUE(parser->open("/proc/self/mem")); // Opens, but its first page cannot be read.
    // The start succeeds here, unlike with an unrecognised format, so the failure can be seen only
    // on the worker thread. The single delivery is the final call.
    EXPECT_EQ(Parse(*parser, [] { EXPECT_EQ(Fundo::getLastError(), kComponentFileRead); }).size(), 1U);
}

TEST(FileComponent, WorkerThreadDeliversEachFileWithItsOwnSummary)
{
    const auto parser = NewFile();
    const Bytes key = KeyRecord(1);
    // Set once, before any file is open; the key has to last through all three files and the close
    // after the first.
    ASSERT_TRUE(parser->setExtInfo("encryptkey_aes256", key.data(), key.size()));

    std::vector<KxavFrame> clip = Clip();
    // Each file is shorter than the one before, so a count or an index entry left over from the
    // previous file would be too large and show up.
    for (const int count : {40, 30, 20}) {
        clip.resize(count);
        std::vector<KxavFrame> encrypted = clip;
        encrypted[2].Encrypt256(key);
        const Bytes content = BuildKxav(encrypted);
        const TempFile recording(content);
        ASSERT_TRUE(parser->open(recording.Path().c_str()));
        InfoMap entry;
        DataPtr data;
        EXPECT_FALSE(parser->getFrameDataByIndexInfo(entry, data)) << "the index of the file before";
        // Detection reads ahead; the parse still begins at the first frame.
        int type = -1;
        EXPECT_OUTCOME(parser->GetParseType(&type), true, kUntouched);
        EXPECT_EQ(type, VX_PARSE_BOTH);

        std::vector<Delivery> calls = Parse(*parser);
        ASSERT_EQ(std::ssize(calls), count + 1);
        EXPECT_EQ(calls[2].payload, clip[2].payload);
        // The second frame starts where the first ends. Its totals are still 0, because the
        // summary is filled in only for the final call.
        EXPECT_THAT(calls[1].info, IsSupersetOf(InfoMap{{"frametype", 'A'},
                                                        {"encodetype", 28},
                                                        {"streamtype", 6},
                                                        {"samplespersec", 8000},
                                                        {"channels", 1},
                                                        {"fileindex", 1},
                                                        {"fileoffset", clip[0].Build().size()},
                                                        {"framecount", 0}}));
        // The clip alternates video and audio, so each makes up half: 20 and 20 of the first 40
        // frames.
        const InfoMap summary{{"filelength", content.size()},
                              {"framecount", count},
                              {"videocount", count / 2},
                              {"audiocount", count / 2}};
        EXPECT_THAT(calls.back().info, IsSupersetOf(summary));
        EXPECT_THAT(calls.back().info,
                    IsSupersetOf(InfoMap{{"frametype", 'U'}, {"framesubtype", 1}, {"process", 100}}));

        entry = calls[2].info;
        EXPECT_OUTCOME(parser->getFrameDataByIndexInfo(entry, data), true, kUntouched);
        EXPECT_EQ(Payload(*data), clip[2].payload);
        // The map delivered with this frame had no totals yet; the query after the parse adds them
        // and keeps the frame's own offset.
        EXPECT_THAT(entry, IsSupersetOf(summary));
        EXPECT_EQ(entry["fileoffset"], calls[2].info["fileoffset"]);
        // Index `count` is one past the last, and the offset would overflow if a length were added
        // to it. The call fails, yet records kComponentOk.
        entry = {{"fileindex", count}, {"fileoffset", INT64_MAX}, {"headerlen", 1}};
        EXPECT_OUTCOME(parser->getFrameDataByIndexInfo(entry, data), false, kComponentOk);

        // A finished parse may also be followed by the next file at once.
        if (count == 40)
            parser->close();
    }
}

TEST(FileComponent, OnlyKeyFramesBringExtensionKeysToTheWorkerThread)
{
    std::vector<KxavFrame> clip = Clip();
    // Every frame gets the same descriptor, audio and P frames included, so the key's absence
    // below depends on the kind of frame and not on the data.
    for (KxavFrame& frame : clip)
        frame.descriptors = Concat({frame.descriptors, {0x85, 1, 2, 3}});
    const TempFile recording(BuildKxav(clip));
    const auto parser = NewFile("KXAV");
    ASSERT_TRUE(parser->open(recording.Path().c_str()));
    // The final call is checked too: its framesubtype is 1, but its frametype is 'U', so the key
    // must be missing there as well.
    for (const Delivery& call : Parse(*parser))
        EXPECT_EQ(call.info.contains("customchangetype"),
                  call.info.at("frametype") == 'V' && call.info.at("framesubtype") == 1);
}

TEST(FileComponent, NoThreadTakesARunningParseAway)
{
    const TempFile recording(BuildKxav(Clip()));
    const auto parser = NewFile();
    ASSERT_TRUE(parser->open(recording.Path().c_str()));
    // Reads the file information throughout the parse. Declared after the parser, so it is stopped
    // and joined before the parser is destroyed.
    std::jthread poller([&](const std::stop_token& stop) {
        for (InfoMap info; !stop.stop_requested(); std::this_thread::yield())
            parser->getFileInfo(info);
    });

    const auto interfere = [&] {
        EXPECT_OUTCOME(parser->startParse([](InfoMap&, IVexilData&) { return false; }), false, kComponentThread);
        // The path does not exist, but the error is about the thread: a running parse is noticed
        // before the file is tried.
        EXPECT_OUTCOME(parser->open("/no/such/file"), false, kComponentThread);
    };
    std::once_flag first;
    const auto calls = Parse(*parser, [&] {
        // The callback waits for this other thread, so a refusal has to come at once; a call that
        // waited for the parse to end would hang. Once is enough here, while the worker's own
        // attempts are repeated in each call.
        std::call_once(first, [&] { std::thread(interfere).join(); });
        interfere();
        EXPECT_OUTCOME(parser->close(), false, kComponentThread);
    });
    // Every frame and the final call still arrive, so none of the refused operations stopped or
    // replaced the parse.
    EXPECT_EQ(calls.size(), 2U * kClipFrames + 1);
}

TEST(FileComponent, NoThreadTakesAClosingParseAway)
{
    const TempFile recording(BuildKxav(Clip()));
    const auto parser = NewFile();
    ASSERT_TRUE(parser->open(recording.Path().c_str()));
    std::jthread closer;
    // Parse returns only after the final call, so that call has to come for a parse that is being
    // closed, too.
    Parse(*parser, [&] {
        if (closer.joinable())
            return;
        // Runs on its own thread because close waits for this callback, and a close from the
        // callback itself is refused. The check above keeps later calls from starting a second
        // one.
        closer = std::jthread([&] { parser->close(); });
        // The progress jumps to 100 once close has begun to wait for this call.
        for (unsigned progress = 0; progress != 100; std::this_thread::yield())
            parser->getProcess(progress);
        // Close is now waiting for this callback, and the callback waits for this thread. The
        // start must therefore be refused immediately, not queued behind the close.
        std::thread([&] { EXPECT_FALSE(parser->startParse([](InfoMap&, IVexilData&) { return true; })); }).join();
    });
}

} // namespace
} // namespace Tovra::Vexil
