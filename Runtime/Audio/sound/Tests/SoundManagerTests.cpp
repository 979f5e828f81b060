// Call-level behaviour of the sound manager, sound handles and sound channels over the
// recording kit: what reaches the kit, in which order, and what is logged.
#include "Platform/Audio/Testing/RecordingAudioKit.h"
#include "Runtime/Audio/AudioChannelOwner.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Runs the real managers over a kit that writes down each call as text, so tests compare strings
// such as "channel1.setPan(0.5)". NextSound() shapes the sound created next, and ScriptResult()
// makes the next call of a name fail, or the next several when given a count.
class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest() : m_Manager(std::make_unique<AudioManager>(m_Kit.GetSystem())) {}
    // The manager is torn down while the kit whose system it uses is still alive.
    ~SoundManagerTest() override { m_Manager.reset(); }

    SoundManager& Sounds() { return m_Manager->GetSoundManager(); }
    // One frame of the player loop: the audio manager's update, then the sound manager's.
    void Frame()
    {
        m_Manager->Update();
        Sounds().Update();
    }
    // The offset and size come back in the recorded createSound call as offset=64 and length=1000.
    // With the default mode the sound is loaded on return; with FMOD_NONBLOCKING and a loading
    // open state it is still kLoadingBase.
    SoundHandle Load(FMOD_MODE mode = FMOD_DEFAULT, unsigned int flags = 0, SampleClip* clip = nullptr)
    {
        StreamedResource resource;
        resource.m_Source = "archive:/sound.resource";
        resource.m_Offset = 64;
        resource.m_Size = 1000;
        return Sounds().GetHandle(resource, -1, mode, flags, clip, false);
    }
    // The calls made on one kit object, without the object's name.
    std::vector<std::string> CallsOf(const std::string& object) const
    {
        std::vector<std::string> calls;
        // The dot belongs to the prefix, so asking for channel1 doesn't also collect the calls of
        // channel10.
        for (const std::string& call : m_Kit.Calls())
            if (call.rfind(object + ".", 0) == 0)
                calls.push_back(call.substr(object.size() + 1));
        return calls;
    }

    // Must stay declared before m_Manager, whose initialiser takes the system from it.
    RecordingAudioKit m_Kit;
    std::unique_ptr<AudioManager> m_Manager;
};

// Keeps every unbind notice in order, so comparing the whole vector also catches a channel that is
// unbound twice.
struct OwnerProbe : IAudioChannelOwner
{
    void UnbindFromChannelInstance(SoundChannelInstance* channel) override { unbound.push_back(channel); }
    std::vector<SoundChannelInstance*> unbound;
};

TEST_F(SoundManagerTest, BlockingLoadSuggestsTheBankTypeAndRetriesOnceWithoutItOnFormatError)
{
    // Without a count only one call fails, so the retry meets a working kit and the handle ends up
    // loaded.
    m_Kit.ScriptResult("createSound", FMOD_ERR_FORMAT);
    SoundHandle handle = Load();
    ASSERT_FALSE(handle.IsNull());
    // Taken from sizeof because the struct holds pointers and its size differs between 32-bit and
    // 64-bit builds.
    const std::string size = std::to_string(sizeof(FMOD_CREATESOUNDEXINFO));
    EXPECT_EQ(m_Kit.CallsWith("createSound"),
              (std::vector<std::string>{
                  "system.createSound(archive:/sound.resource,0x0,size=" + size + ",length=1000,offset=64,type=8)",
                  "system.createSound(archive:/sound.resource,0x0,size=" + size + ",length=1000,offset=64,type=0)"}));
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoaded);
}

TEST_F(SoundManagerTest, SecondFormatErrorLogsAndGivesNoHandle)
{
    CapturedLog log;
    // Both the first try and the retry fail. The count of two createSound calls at the end shows
    // that no third try follows.
    m_Kit.ScriptResult("createSound", FMOD_ERR_FORMAT, 2);
    SoundHandle handle = Load();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kNone);
    EXPECT_TRUE(
        log.Contains(std::string("Error: Cannot create FMOD::Sound instance for resource archive:/sound.resource, (") +
                     FMOD_ErrorString(FMOD_ERR_FORMAT) + ")"));
    EXPECT_EQ(m_Kit.CallsWith("createSound").size(), 2u);
}

TEST_F(SoundManagerTest, LastHandleOfLoadedSoundQueuesItAndTheNextUpdateFreesIt)
{
    SoundHandle handle = Load();
    RecordingSound* sound = m_Kit.LastSound();
    // Fetched before the release, because the handle no longer leads to it afterwards. The
    // instance may still be read until the next Update frees it, which is why IsDisposed() is
    // checked before that call.
    SoundHandle::Instance* instance = handle.GetInstance();
    handle.Release();
    EXPECT_FALSE(sound->IsReleased());
    EXPECT_TRUE(instance->IsDisposed());
    Sounds().Update();
    EXPECT_TRUE(sound->IsReleased());
    EXPECT_TRUE(Sounds().GetDisposed().empty());
    EXPECT_TRUE(Sounds().GetLoaded().empty());
}

TEST_F(SoundManagerTest, PlayingADisposedSoundLogsAndGivesNoChannel)
{
    CapturedLog log;
    SoundHandle handle = Load();
    SoundHandle::Instance* instance = handle.GetInstance();
    // A second handle to the same instance, passed to CreateChannel below. Disposal empties the
    // view of all handles at once, so the play has to go through the raw instance pointer, which
    // stays usable as no Update has run yet.
    SoundHandle keep = handle;
    instance->Dispose();
    EXPECT_TRUE(handle.IsNull()); // handles see no instance once it is disposed
    SoundChannel channel = instance->CreateChannel(keep, false);
    EXPECT_TRUE(channel.IsNull());
    EXPECT_TRUE(log.Contains("Error: Trying to play disposed sound!"));
    EXPECT_TRUE(m_Kit.CallsWith("playSound").empty());
}

TEST_F(SoundManagerTest, PendingChannelStartsPausedThenGetsItsBufferedParametersInOrder)
{
    // Holds the sound in loading, so the play below can't start and its settings have to be
    // buffered.
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    SoundHandle handle = Load(FMOD_NONBLOCKING);
    ASSERT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoadingBase);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // The caller gets a usable channel at once, though the kit hasn't been asked to play anything.
    EXPECT_TRUE(channel->IsPending());
    EXPECT_TRUE(m_Kit.CallsWith("playSound").empty());

    // Set in an order unlike the one they are applied in.
    FMOD_VECTOR position = {1, 2, 3};
    FMOD_VECTOR velocity = {4, 5, 6};
    FMOD_VECTOR cone = {0, 0, 1};
    FMOD_REVERB_CHANNELPROPERTIES reverb = {7, 8, 0, 0};
    channel->set3DSpread(90);
    channel->set3DPanLevel(1.5f);
    channel->set3DMinMaxDistance(-1, 5);
    channel->set3DDopplerLevel(0.5f);
    channel->set3DConeOrientation(&cone);
    channel->set3DAttributes(&position, &velocity);
    channel->setPan(-0.25f);
    // Gives delay types 0 to 3 the low words 100 to 103. Only types 1 to 3 are sent later.
    for (int type = 0; type < 4; ++type)
        channel->setDelay(static_cast<FMOD_DELAYTYPE>(type), 0, 100 + type);
    channel->setReverbProperties(&reverb);
    channel->setPriority(7);
    channel->setChannelGroup(nullptr);
    channel->SetPositionPCM(321);
    channel->SetLoop(true);
    channel->setMute(true);
    channel->SetPitch(0.5f);
    channel->SetSourceVolume(0.8f);
    // While the channel is pending the setters write only to the parameter buffer; no kit channel
    // exists to receive them.
    EXPECT_TRUE(m_Kit.CallsWith("channel").empty());

    // The load state is noticed in Update, so the sound turning ready has no effect until the next
    // line runs.
    m_Kit.LastSound()->Setup().openState = FMOD_OPENSTATE_READY;
    Sounds().Update();
    EXPECT_FALSE(channel->IsPending());
    // The last argument starts the channel paused even though it was created unpaused. The
    // setPaused(0) at the end of the list below lets it run only once all its parameters are in
    // place.
    EXPECT_EQ(m_Kit.CallsWith("playSound"), (std::vector<std::string>{"system.playSound(-1,sound1,1)"}));
    // The order is fixed by the code that applies the buffer, not by the order of the setters.
    // Buffered values go out unclamped: min distance -1 and pan level 1.5 arrive as set, unlike on
    // an attached channel. The pitch is turned into a frequency using the one just read: 0.5 *
    // 44100 = 22050, so getFrequency has to come before setFrequency.
    EXPECT_EQ(CallsOf("channel1"), (std::vector<std::string>{
                                       "setUserData(record)",
                                       "setCallback()",
                                       "getFrequency()",
                                       "setMute(1)",
                                       "setMode(0x2)",
                                       "setPosition(321,2)",
                                       "setChannelGroup(null)",
                                       "setPriority(7)",
                                       "setReverbProperties(7,8)",
                                       "setDelay(1,0,101)",
                                       "setDelay(2,0,102)",
                                       "setDelay(3,0,103)",
                                       "setPan(-0.25)",
                                       "set3DAttributes((1,2,3),(4,5,6))",
                                       "set3DConeOrientation((0,0,1))",
                                       "set3DDopplerLevel(0.5)",
                                       "set3DMinMaxDistance(-1,5)",
                                       "set3DPanLevel(1.5)",
                                       "set3DSpread(90)",
                                       "setVolume(0.8)",
                                       "setFrequency(22050)",
                                       "setPaused(0)",
                                   }));
    // The type-0 delay stays buffered, never sent.
    unsigned int high = 1, low = 1;
    // Both outputs start at 1, so reading 100 shows that the buffered value is returned even
    // though the channel is already attached.
    channel->getDelay(FMOD_DELAYTYPE_END_MS, &high, &low);
    EXPECT_EQ(low, 100u);
    EXPECT_NE(channel->GetParameterBuffer().dirty & SoundChannelInstance::ParameterBuffer::DelayBits(0), 0u);
}

TEST_F(SoundManagerTest, VelocityAloneOnAPendingChannelIsNotApplied)
{
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    SoundHandle handle = Load(FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(false);
    FMOD_VECTOR velocity = {4, 5, 6};
    // Without a position the buffered velocity isn't enough to trigger set3DAttributes; the test
    // above, which sets both, shows the pair being sent.
    channel->set3DAttributes(nullptr, &velocity);
    m_Kit.LastSound()->Setup().openState = FMOD_OPENSTATE_READY;
    Sounds().Update();
    EXPECT_TRUE(m_Kit.CallsWith("set3DAttributes").empty());
}

TEST_F(SoundManagerTest, AttachedChannelSendsAtOnceWithTheDirectCallsClamps)
{
    SoundHandle handle = Load();
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // Drops the calls made by loading and playing.
    m_Kit.ClearCalls();
    struct Case
    {
        std::function<void(SoundChannelInstance&)> set;
        std::string reaches;
    };
    // The max distance is raised to the min, so (3,2) becomes (3,3), and a negative min becomes 0.
    // Pan level is held to 0..1 and spread to 0..360.
    const Case cases[] = {
        {[](SoundChannelInstance& c) { c.set3DMinMaxDistance(-1, 5); }, "channel1.set3DMinMaxDistance(0,5)"},
        {[](SoundChannelInstance& c) { c.set3DMinMaxDistance(3, 2); }, "channel1.set3DMinMaxDistance(3,3)"},
        {[](SoundChannelInstance& c) { c.set3DPanLevel(1.5f); }, "channel1.set3DPanLevel(1)"},
        {[](SoundChannelInstance& c) { c.set3DPanLevel(-2); }, "channel1.set3DPanLevel(0)"},
        {[](SoundChannelInstance& c) { c.set3DSpread(400); }, "channel1.set3DSpread(360)"},
        {[](SoundChannelInstance& c) { c.set3DSpread(-5); }, "channel1.set3DSpread(0)"},
        {[](SoundChannelInstance& c) { c.setPan(0.5f); }, "channel1.setPan(0.5)"},
    };
    for (const Case& test : cases)
    {
        m_Kit.ClearCalls();
        test.set(*channel.GetInstance());
        // Compares the complete call list, so a setter that sent anything extra would fail too.
        EXPECT_EQ(m_Kit.Calls(), (std::vector<std::string>{test.reaches}));
        // Nothing stays buffered for a later pass.
        EXPECT_EQ(channel->GetParameterBuffer().dirty, 0u);
    }
}

TEST_F(SoundManagerTest, InstancePerChannelFlagPlaysASecondPlayOnANewInstance)
{
    SoundHandle handle = Load(FMOD_DEFAULT, SoundHandle::Instance::kInstancePerChannel);
    // Remembered now, because the second play moves the handle on to another instance.
    SoundHandle::Instance* first = handle.GetInstance();
    SoundChannel one = handle.CreateChannel(false);
    ASSERT_FALSE(one.IsNull());
    // The first play uses the instance that is already loaded; a new one is made only when that
    // one has been taken.
    EXPECT_EQ(handle.GetInstance(), first);
    SoundChannel two = handle.CreateChannel(false);
    ASSERT_FALSE(two.IsNull());
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetResource(), first->GetResource());
    // The siblings form a closed ring: with two members each one's next is the other.
    EXPECT_EQ(first->GetNextSibling(), second);
    EXPECT_EQ(second->GetNextSibling(), first);
    EXPECT_EQ(m_Kit.CallsWith("createSound").size(), 2u);
    EXPECT_EQ(m_Kit.CallsWith("playSound"),
              (std::vector<std::string>{"system.playSound(-1,sound1,1)", "system.playSound(-1,sound2,1)"}));

    // Unloading disposes every sibling of the ring.
    Sounds().DynamicUnload(second);
    // DynamicUnload was given only the second instance, yet after this Update both kit sounds are
    // released.
    Sounds().Update();
    EXPECT_TRUE(m_Kit.Sounds()[0]->IsReleased());
    EXPECT_TRUE(m_Kit.Sounds()[1]->IsReleased());
}

TEST_F(SoundManagerTest, FailedNonBlockingLoadIsDisposedInTheNextUpdate)
{
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    SoundHandle handle = Load(FMOD_NONBLOCKING);
    SoundChannel pending = handle.CreateChannel(false);
    // Simulates a load that fails in the background, after a channel has already been queued on
    // it.
    m_Kit.LastSound()->Setup().openState = FMOD_OPENSTATE_ERROR;
    // This single Update notices the error, disposes the instance, releases the kit sound and
    // drops the waiting channel. A handle still held by the caller doesn't keep the sound alive.
    Sounds().Update();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(m_Kit.LastSound()->IsReleased());
    EXPECT_TRUE(pending.IsNull());
    EXPECT_TRUE(Sounds().GetLoading().empty());
    EXPECT_TRUE(m_Kit.CallsWith("playSound").empty());
}

TEST_F(SoundManagerTest, SubSoundLoadGoesThroughBothLoadStates)
{
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    m_Kit.NextSound().subSounds = 2;
    StreamedResource resource;
    resource.m_Source = "bank";
    // Index 1 picks the second of the bank's two sub-sounds, where Load() passes -1. The base and
    // the sub-sound then have to become ready one after the other, each noticed in an Update of
    // its own.
    SoundHandle handle = Sounds().GetHandle(resource, 1, FMOD_NONBLOCKING, 0, nullptr, false);
    RecordingSound* bank = m_Kit.LastSound();
    // The base is still loading, so this pass must leave the state as it is.
    Sounds().Update();
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoadingBase);
    bank->Setup().openState = FMOD_OPENSTATE_READY;
    Sounds().Update();
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoadingSub);
    // From here GetFMODSound() gives the sub-sound, while the base is kept apart because it is
    // what has to be released at the end.
    EXPECT_EQ(handle->GetBaseSound(), bank);
    EXPECT_EQ(static_cast<RecordingSound*>(handle->GetFMODSound())->Name(), "sound1.1");
    static_cast<RecordingSound*>(handle->GetFMODSound())->Setup().openState = FMOD_OPENSTATE_READY;
    Sounds().Update();
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoaded);
    // The sub-sound carries the instance's record; releasing frees the base.
    auto* record = static_cast<SoundUserDataGeneric*>(static_cast<RecordingSound*>(handle->GetFMODSound())->UserData());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Get<SoundHandle::Instance>(), handle.GetInstance());
    // The record holds the type hash of SoundHandle::Instance, so asking for another type gives
    // null instead of a wrongly cast pointer.
    EXPECT_EQ(record->Get<SoundChannelInstance>(), nullptr);
    handle.Release();
    Sounds().Update();
    EXPECT_TRUE(bank->IsReleased());
}

TEST_F(SoundManagerTest, AacClipLoopsOverItsOwnSamples)
{
    SampleClip clip;
    clip.m_CompressionFormat = SampleClip::kAAC;
    clip.m_Frequency = 44100;
    clip.m_Length = 1.0f;
    SoundHandle handle = Load(FMOD_DEFAULT, 0, &clip);
    // The loop starts at 2112 and ends one clip length later: 2112 + 44100 * 1.0 = 46212. Both
    // points are in PCM samples, time unit 2.
    EXPECT_EQ(m_Kit.CallsWith("setLoopPoints"), (std::vector<std::string>{"sound1.setLoopPoints(2112,2,46212,2)"}));

    SampleClip pcm;
    SoundHandle other = Load(FMOD_DEFAULT, 0, &pcm);
    // Still the one call from the AAC clip: a clip whose compression format isn't set to AAC gets
    // no loop points.
    EXPECT_EQ(m_Kit.CallsWith("setLoopPoints").size(), 1u);
}

TEST_F(SoundManagerTest, KitRefusingToPlayIsLoggedByCode)
{
    struct Case
    {
        FMOD_RESULT result;
        // Whether the caller still gets a channel. Only FMOD_ERR_NOTREADY is treated as temporary
        // and leaves one waiting; the other results give none.
        bool channel;
        std::string message;
    };
    const Case cases[] = {
        {FMOD_ERR_CHANNEL_ALLOC, false, "Ran out of virtual channels. Sound will not be played."},
        {FMOD_ERR_NOTREADY, true,
         std::string("Streaming system overload -- deferring playback. FMOD Error: ") +
             FMOD_ErrorString(FMOD_ERR_NOTREADY)},
        {FMOD_ERR_MEMORY, false,
         std::string("Sound could not be played. FMOD Error: ") + FMOD_ErrorString(FMOD_ERR_MEMORY)},
    };
    SoundHandle handle = Load();
    for (const Case& test : cases)
    {
        // A new log for each case, so a message from an earlier one can't satisfy the check.
        CapturedLog log;
        m_Kit.ScriptResult("playSound", test.result);
        SoundChannel channel = handle.CreateChannel(false);
        EXPECT_EQ(!channel.IsNull(), test.channel) << test.message;
        EXPECT_TRUE(log.Contains(test.message)) << log.Text();
    }
}

TEST_F(SoundManagerTest, StreamNotReadyDefersThePlayToALaterUpdate)
{
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    SoundHandle handle = Load(FMOD_NONBLOCKING | FMOD_CREATESTREAM);
    SoundChannel channel = handle.CreateChannel(true);
    m_Kit.LastSound()->Setup().openState = FMOD_OPENSTATE_READY;
    m_Kit.ScriptResult("playSound", FMOD_ERR_NOTREADY);
    Sounds().Update();
    // Pending doesn't imply that the sound is loading: here the sound is loaded and only the play
    // was refused.
    EXPECT_TRUE(channel->IsPending());
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(handle.GetLoadState(), SoundHandleAPI::kLoaded);
    // Loaded now: a new play that meets a busy stream waits as well.
    m_Kit.ScriptResult("playSound", FMOD_ERR_NOTREADY);
    SoundChannel again = handle.CreateChannel(false);
    EXPECT_TRUE(again->IsPending());
    // One refused play in the Update and one in CreateChannel. The next Update tries both channels
    // again, which brings the total to 4.
    EXPECT_EQ(m_Kit.CallsWith("playSound").size(), 2u);
    // The next Update starts both, paused first and then with their own pause state.
    Sounds().Update();
    EXPECT_FALSE(channel->IsPending());
    EXPECT_FALSE(again->IsPending());
    EXPECT_NE(again->GetFMODChannel(), nullptr);
    EXPECT_EQ(m_Kit.CallsWith("playSound").size(), 4u);
    // The channels were created with different pause flags, true and then false, and each flag
    // survives the wait.
    EXPECT_EQ(m_Kit.CallsWith("setPaused"),
              (std::vector<std::string>{"channel1.setPaused(1)", "channel2.setPaused(0)"}));
}

TEST_F(SoundManagerTest, PcmPositionTheStreamIsNotReadyForIsRetriedEveryUpdate)
{
    SoundHandle handle = Load();
    SoundChannel channel = handle.CreateChannel(false);
    // Two refusals: the direct call and the retry in the first Update. The second Update succeeds,
    // and the third sends nothing more, which leaves three calls in all.
    m_Kit.ScriptResult("setPosition", FMOD_ERR_NOTREADY, 2);
    // The caller is told FMOD_OK although the kit wasn't ready, since the position is kept and
    // sent again later.
    EXPECT_EQ(channel->SetPositionPCM(500), FMOD_OK);
    Sounds().Update();
    Sounds().Update();
    Sounds().Update();
    EXPECT_EQ(m_Kit.CallsWith("setPosition"),
              (std::vector<std::string>{"channel1.setPosition(500,2)", "channel1.setPosition(500,2)",
                                        "channel1.setPosition(500,2)"}));
    unsigned int position = 0;
    channel->GetPositionPCM(&position);
    EXPECT_EQ(position, 500u);
}

TEST_F(SoundManagerTest, PendingChannelsStoppedBeforeStartAreDroppedAndTheirSoundDisposed)
{
    OwnerProbe owner;
    m_Kit.NextSound().openState = FMOD_OPENSTATE_LOADING;
    SoundHandle handle = Load(FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(false);
    channel->SetOwner(&owner);
    // Stopping a pending channel unbinds its owner at once, but the instance stays until the next
    // Update, so it can still be queried below.
    channel->Stop();
    EXPECT_TRUE(channel->WasStoppedBeforeStart());
    EXPECT_EQ(owner.unbound, (std::vector<SoundChannelInstance*>{channel.GetInstance()}));
    EXPECT_EQ(channel->GetOwner(), nullptr);
    m_Kit.LastSound()->Setup().openState = FMOD_OPENSTATE_READY;
    Sounds().Update();
    EXPECT_TRUE(m_Kit.CallsWith("playSound").empty());
    // With its only waiting channel stopped, the sound is released as soon as it is ready, even
    // though handle is still in scope.
    EXPECT_TRUE(m_Kit.LastSound()->IsReleased());
    EXPECT_TRUE(channel.IsNull());
}

TEST_F(SoundManagerTest, KitEndCallbackDeletesTheChannelInsideTheKitUpdate)
{
    OwnerProbe owner;
    SoundHandle handle = Load();
    SoundChannel channel = handle.CreateChannel(false);
    channel->SetOwner(&owner);
    // Kept only to compare addresses; the instance is deleted in the Update below and must not be
    // dereferenced after it.
    SoundChannelInstance* instance = channel.GetInstance();
    // Only marks the kit channel as ended. The callback arrives during the manager's Update, so
    // the channel is still valid on the next line.
    m_Kit.EndChannel(m_Kit.LastChannel());
    EXPECT_FALSE(channel.IsNull());
    m_Manager->Update();
    EXPECT_TRUE(channel.IsNull());
    EXPECT_EQ(owner.unbound, (std::vector<SoundChannelInstance*>{instance}));
    // The kit channel outlives the instance, so its user data has to be cleared or a later
    // callback would find a dead record.
    EXPECT_EQ(m_Kit.LastChannel()->UserData(), nullptr);
    EXPECT_TRUE(Sounds().GetChannels().empty());
}

TEST_F(SoundManagerTest, FailingKitCallIsLoggedWithFileLineCallAndText)
{
    CapturedLog log;
    SoundHandle handle = Load();
    SoundChannel channel = handle.CreateChannel(false);
    m_Kit.ScriptResult("setPan", FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel->setPan(0.5f), FMOD_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.Contains("SoundChannel.cpp(")) << log.Text();
    // The log carries the call as written in the source, so renaming c or pan there changes this
    // text. The line number is left out of the check, so code in that file may move freely.
    EXPECT_TRUE(log.Contains(std::string(") : Error executing c->setPan(pan) (") +
                             FMOD_ErrorString(FMOD_ERR_INVALID_PARAM) + ")"))
        << log.Text();

    log.Clear();
    // A separate report format that ends in the numeric code, 54 for FMOD_ERR_NOTREADY.
    PrintFMODCallResult(FMOD_ERR_NOTREADY, "audiomixer.cpp", 12);
    EXPECT_TRUE(log.Contains(std::string("FMOD error in audiomixer.cpp line 12: code=") +
                             FMOD_ErrorString(FMOD_ERR_NOTREADY) + " (54)"))
        << log.Text();
    // Values beyond either end of the known results still give a printable text.
    EXPECT_STREQ(FMOD_ErrorString(static_cast<FMOD_RESULT>(96)), "Unknown error.");
    EXPECT_STREQ(FMOD_ErrorString(static_cast<FMOD_RESULT>(-1)), "Unknown error.");
}

TEST_F(SoundManagerTest, PcmDataIsRefusedForStreamsCompressedSoundsAndOffsetsPastTheEnd)
{
    struct Case
    {
        FMOD_MODE mode;
        FMOD_SOUND_FORMAT format;
        unsigned int offset;
        std::string message;
    };
    // The first two cases are turned away with a message of their own; the third gets as far as
    // the kit, and what is logged is the failed lock call.
    const Case cases[] = {
        {FMOD_CREATESTREAM, FMOD_SOUND_FORMAT_PCM16, 0, "Cannot set data on streamed samples."},
        {FMOD_DEFAULT, FMOD_SOUND_FORMAT_MPEG, 0, "Cannot set data on compressed samples."},
        {FMOD_DEFAULT, FMOD_SOUND_FORMAT_PCM16, 1000, "Error executing sound->lock"},
    };
    for (const Case& test : cases)
    {
        CapturedLog log;
        // Has to be set before Load, which creates the sound that takes this format.
        m_Kit.NextSound().format = test.format;
        SoundHandle handle = Load(test.mode);
        float samples[4] = {};
        EXPECT_FALSE(handle->SetData(samples, 4, test.offset)) << test.message;
        EXPECT_TRUE(log.Contains(test.message)) << log.Text();
    }
}

TEST_F(SoundManagerTest, ModifiedClipsAreReloadedOrUnloadedOnExitingPlayMode)
{
    // Counts the two calls that leaving play mode can make on a clip.
    struct Clip : SampleClip
    {
        void Reload() override { ++reloads; }
        bool UnloadAudioData() override
        {
            ++unloads;
            return true;
        }
        int reloads = 0;
        int unloads = 0;
    };
    Clip preload, runtime;
    runtime.m_PreloadAudioData = false;
    // Not preloaded but loaded while playing, so this clip is unloaded on exit, whereas the other,
    // left at its defaults, is reloaded.
    runtime.m_AudioDataLoadedAtRunTime = true;
    Sounds().RegisterModifiedClip(&preload);
    Sounds().RegisterModifiedClip(&runtime);
    Sounds().OnExitPlayMode();
    EXPECT_EQ(preload.reloads, 1);
    EXPECT_EQ(runtime.unloads, 1);
    Sounds().UnloadDynamicClip(&preload);
    Sounds().UnloadDynamicClip(nullptr);
    // Leaving play mode doesn't empty the list: two clips were registered, only preload was taken
    // out, and the null call removed nothing.
    EXPECT_EQ(Sounds().GetModifiedClips().size_slow(), 1u);
}

using SoundManagerDeathTest = SoundManagerTest;

// gtest runs suites whose names end in DeathTest before the others, hence the alias of the
// fixture.
TEST_F(SoundManagerDeathTest, SoundCallOffTheMainThreadAborts)
{
    // The block runs in a child process, and the expected text is matched against that child's
    // stderr, which is why the console output is sent there first. If the thread came back from
    // the call, join would return and the test would fail.
    EXPECT_DEATH(
        {
            SetConsoleFileForTests(stderr);
            std::thread other([] { GetSoundManager(); });
            other.join();
        },
        "may only be called from main thread!");
}
} // namespace
