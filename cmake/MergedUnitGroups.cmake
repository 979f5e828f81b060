# Which merged units a file may share (see orvane_add_sources in Orvane.cmake). Paths from the
# repository's root.

# Files that include the game's event bus, whose handler's name the engine's object headers use too:
# they share units of their own, apart from the files that include the engine's objects (a file the
# module excludes from merged units for that reason alone joins them).
set(ORVANE_MERGED_UNIT_EVENT_BUS
    game/AppLogic/MainScene/Novel/Tests/GUINovelPanelTests.cpp
    game/AppLogic/MainScene/Novel/Tests/GUINovelReaderDlgTests.cpp
    game/AppLogic/MainScene/Novel/Tests/GuiMsgBoxNovelNetSettingTests.cpp
    game/AppLogic/MainScene/Novel/Tests/NovelSettingPrefabTests.cpp
    game/AppLogic/MainScene/Novel/Tests/NovelSettingTests.cpp
    game/AppLogic/MainScene/SafetyNotice/Tests/SafetyNoticeStoreTests.cpp
    game/AppLogic/MainScene/ScoreMall/Tests/ScoreMallTestSupport.cpp
    game/AppLogic/Novel/Tests/NovelDataTests.cpp
    game/AppLogic/Novel/Tests/NovelDownloadTests.cpp
    game/AppLogic/Novel/Tests/NovelRequestTests.cpp
    game/AppLogic/Tests/AccountScreenFixture.cpp
    game/AppLogic/Tests/AccountStoresRoadTests.cpp
    game/AppLogic/Tests/AppMainSceneTests.cpp
    game/AppLogic/Tests/AppStartTests.cpp
    game/AppLogic/Tests/ConnectOutcomeTests.cpp
    game/AppLogic/Tests/GUIConnectServerTests.cpp
    game/AppLogic/Tests/PassportInfoMgrTests.cpp
    game/AppLogic/Tests/RequestThrottleTests.cpp
    game/AppLogic/Tests/SafetyAndLoginRecordTests.cpp
    game/GameLogic/Login/Tests/GameCtrlerTests.cpp
    game/GameLogic/Login/Tests/GameLoginRoadTests.cpp
    game/GameLogic/Tests/SocialDataTests.cpp
    game/Global/Tests/MessageHelperTests.cpp
    game/Network/StructMsg/Tests/NameMsgTests.cpp
    game/Network/StructMsg/Tests/SocialMsgTests.cpp
    game/Network/StructMsg/Tests/StructMsgFixture.cpp
    game/Network/StructMsg/Tests/TalkMsgTests.cpp
    game/Network/Tests/NetWorkLogicSendTests.cpp
    game/Network/Tests/NetWorkLogicTests.cpp
    game/Network/Tests/RoadBridgeTests.cpp
    game/Network/Tests/RoadRig.cpp
    game/VqGUI/Chat/Tests/ChatEventBus.cpp
    game/VqGUI/MainView/MainViewPanels.cpp
    game/VqGUI/MainView/Tests/MainViewTests.cpp
    game/VqGUI/Market/BoothPage.cpp
    game/VqGUI/Market/GUIBoothDlg.cpp
    game/VqGUI/Market/Testing/MarketTestEvents.cpp
    game/VqGUI/Player/WndPlayer.cpp
    game/VqGUI/ServerChoice/ServerCells.cpp
    game/VqGUI/ServerChoice/Tests/ServerChoiceTests.cpp
    game/VqGUI/Social/SocialLists.cpp
    game/VqGUI/Social/SocialPopMenu.cpp
    game/VqGUI/Social/SocialViewCtrler.cpp
    game/VqGUI/Social/Tests/SocialPanelsTests.cpp
    game/VqGUI/Social/Tests/SocialTests.cpp
    game/VqGUI/Social/WndPigeonSend.cpp
    game/VqGUI/Testing/EventBusRecorder.cpp
)

# Test files that keep to their own module's units: their file-local names clash with another
# module's test files.
set(ORVANE_TEST_UNIT_OWN_MODULE
    LogicCpp/AppLogic/MainScene/Tests/GameLoginLockTests.cpp
    LogicCpp/AppLogic/MainScene/Tests/LoginHandlerTests.cpp
    LogicCpp/AppLogic/MainScene/Tests/PassportQrTests.cpp
    LogicCpp/Network/Tests/BufAdjustMgrTests.cpp
    LogicCpp/Network/Tests/FramingTests.cpp
    Platform/Audio/Tests/KitMemoryTests.cpp
    PlatformDependent/iPhonePlayer/Tests/AssetCatalogFileSystemTests.cpp
    Runtime/Camera/Tests/CameraGLESTests.cpp
    Runtime/Camera/Tests/SkyboxPixelTests.cpp
    Runtime/IMGUI/Tests/GUIManagerTests.cpp
    Runtime/Misc/Tests/PlayerStartupTests.cpp
    game/AppLogic/MainScene/Novel/Tests/NovelReaderPixelTests.cpp
    game/AppLogic/MainScene/QRCodeLogin/Tests/QrLoginPixelTests.cpp
    game/AppLogic/Tests/LoginScreenTests.cpp
    game/GameLogic/Login/Tests/SecretTokenTests.cpp
    game/GameLogic/Tests/GameDataPoolTests.cpp
    game/Global/Tests/BehaviourTests.cpp
    game/Global/Tests/GameAudioContentTests.cpp
    game/VqGUI/Chat/Tests/EmotionAndTipTests.cpp
    game/VqGUI/Chat/Tests/PrivateChannelTipTests.cpp
    game/VqGUI/Chat/Tests/ZqScrollViewListTests.cpp
    game/VqGUI/CommonDlg/Tests/DebugToolsTests.cpp
    game/VqGUI/MainView/Tests/MainViewTests.cpp
    game/VqGUI/PassportLogin/Tests/PassportLoginDlgTests.cpp
    game/VqGUI/Testing/GameWindowHost.cpp
    game/VqGUI/Tests/GUIHelperTests.cpp
    game/VqGUI/Tests/RichTextPixelTests.cpp
    game/VqGUI/Tests/StartPanelTests.cpp
)

# Files compiled alone: their names clash even with their module's own files in a unit.
set(ORVANE_MERGED_UNIT_ALONE
    game/VqGUI/Social/Tests/SocialTests.cpp
    game/VqGUI/Social/WndPigeonSend.cpp
)
