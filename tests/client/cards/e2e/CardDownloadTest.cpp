// The card picture cache and the framework's picture queue against the reference server over
// loopback HTTPS, with real files in a temporary cache directory.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/cards/NetworkImageProvider.h"
#include "platform/media/ImageFile.h"
#include "platform/ui/RawImage.h"
#include "tests/client/cards/e2e/ServerCardsTestSupport.h"

using Corvel::Application::Manager::CardManager;
using Corvel::Scripts::Domain::CardResourceManager;
using Quivo::Core::Network::Image::NetworkImageDownloadRequest;
using Quivo::Core::Network::Image::NetworkImageManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace CardsTest {
namespace {

// Pictures are fetched by two routes here: cards queued in CardResourceManager and worked off by
// its download routine, and requests handed straight to NetworkImageManager. Nothing moves unless
// frames are stepped, so each test queues its work, steps until a callback, a file or a finished
// request appears, and then compares three records: the requests the server saw, the files below
// the cache directory, and the log. Log lines carry their frame number, which lets a test place
// the callback relative to the last request. Tests that check for something not happening step a
// few frames more first.
class CardDownloadTest : public ServerCardsFixture {
 protected:
  // Runs the preparation's download of whatever is queued; returns the callback's frame.
  std::uint64_t RunDownload(int* calls = nullptr) {
    int count = 0;
    std::uint64_t frame = 0;
    CardResourceManager::StartDownloadOperation([&] {
      ++count;
      frame = engine->FrameCount();
    });
    // The condition is evaluated before every step, so it also serves to sample how many transfers
    // are active in each frame. The wait is bounded by real time, as the answer depends on the
    // server.
    EXPECT_TRUE(StepUntil([&] {
      maxActive = std::max(maxActive, client->ActiveCount());
      return count > 0;
    }));
    // Extra frames in which a second, unwanted callback would raise the count above 1.
    Steps(5);
    if (calls) *calls = count;
    EXPECT_EQ(count, 1);
    return frame;
  }
  std::uint64_t LastFrameOf(const std::string& prefix) const {
    std::uint64_t frame = 0;
    for (const auto& l : lines) {
      // Later matches overwrite earlier ones, so the last one wins; the result is 0 if no line
      // starts with the prefix. Lines of every log kind count here.
      if (l.message.rfind(prefix, 0) == 0) frame = l.frame;
    }
    return frame;
  }
  std::vector<std::string> InfoLinesFrom(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      // Unlike LastFrameOf, this takes only lines of the plain Log kind.
      if (l.kind == Platform::LogKind::Log && l.message.rfind(prefix, 0) == 0)
        out.push_back(l.message);
    }
    return out;
  }

  // The highest number of simultaneous transfers seen by RunDownload, kept across its calls within
  // a test.
  std::size_t maxActive = 0;
};

TEST_F(CardDownloadTest, PreparationFetchesEveryMissingPictureOneAtATimeAndSavesItAsJpeg) {
  CardManager& catalogue = CardManager::Instance();
  bool ready = false;
  catalogue.AddCardDataUpdateSuccessHandler([&] { ready = true; });
  ASSERT_TRUE(StepUntil([&] { return ready; }));
  auto cards = catalogue.CardList();
  ASSERT_EQ(cards->size(), 12u);
  for (const auto& card : *cards) CardResourceManager::CardPreparationInitialize(card);
  // One entry per card, even for cards with two pictures to fetch.
  ASSERT_EQ(CardResourceManager::GetDownloadQueueCount(), 12);

  // The order matters, as the list is compared element by element with the server's: card by card,
  // the front before its back.
  std::vector<std::string> expected;
  for (const auto& card : *cards) {
    expected.push_back("/" + card->AssetBundlePath());
    if (!card->BackImagePath().empty()) expected.push_back("/" + card->BackImagePath());
  }
  ASSERT_GT(expected.size(), 12u);  // some cards have a back picture (a PNG on the host)

  const std::uint64_t callbackFrame = RunDownload();
  // The routine notices in the following frame that its last request is gone, and calls back then.
  EXPECT_EQ(callbackFrame, LastFrameOf("Remove request:") + 1);
  EXPECT_EQ(PictureRequestsAtLeast(expected.size()), expected);
  EXPECT_EQ(maxActive, 1u);
  EXPECT_EQ(CardResourceManager::GetWaitingDownloadCount(), 0);
  EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 0);

  // Every picture is cached as JPEG data under its own name, PNG backs included.
  for (const auto& card : *cards) {
    SCOPED_TRACE(card->Id());
    EXPECT_TRUE(CardResourceManager::ExistsLocalImage(*card));
    EXPECT_TRUE(IsJpeg(CardResourceManager::GetLocalCachePath(*card)));
    if (!card->BackImagePath().empty()) {
      EXPECT_TRUE(IsJpeg(CardResourceManager::GetBackLocalCachePath(*card)));
    }
    // Queues nothing if both pictures of the card were saved, which the count after the loop
    // confirms for all cards.
    CardResourceManager::CardPreparationInitialize(card);
  }
  EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), 0);
  EXPECT_TRUE(Messages(Platform::LogKind::Error).empty());

  // Each picture's lines in order, before the routine sees it done.
  std::vector<std::string> info = Messages(Platform::LogKind::Log);
  // The first three lines of a picture must be adjacent, while its "Remove request" line may come
  // any distance after them, with lines of other pictures between.
  for (const std::string& target : expected) {
    const std::string endpoint = Host() + target;
    auto at = std::find(info.begin(), info.end(), "callback call: " + endpoint);
    ASSERT_NE(at, info.end()) << endpoint;
    // Keeps at[1], at[2] and the start of the search at + 3 within the list.
    ASSERT_LT(at + 3, info.end());
    EXPECT_EQ(at[1], "File Download Success: " + endpoint);
    // The target starts with "/", and joining it as it is would discard cacheDir, so the slash is
    // cut off.
    EXPECT_EQ(at[2], "ファイルのfull path: " + (cacheDir / target.substr(1)).string());
    EXPECT_NE(std::find(at + 3, info.end(), "Remove request:" + endpoint), info.end());
  }

  auto texture = CardResourceManager::LoadTexture(*cards->front());
  EXPECT_EQ(texture->Width(), 654);
  EXPECT_EQ(texture->Height(), 910);
}

TEST_F(CardDownloadTest, OnlyWhatIsMissingIsFetched) {
  // card0001 has a back picture.
  auto withBack = MakeCard("card0001", "cards/front/card0001.jpg", "cards/back/card0001.png");
  auto plain = MakeCard("card0002", "cards/front/card0002.jpg");
  struct Case {
    const char* label;
    std::vector<CardPtr> queued;
    std::vector<std::string> precached;
    std::vector<std::string> fetched;
  };
  // The last row shows the two uses of a card path. The address is host, "/" and the path
  // unchanged, so "/cards/front/card0002.jpg" is requested with a double slash, while the local
  // file loses the leading slash and lands in cards/front.
  const Case cases[] = {
      {"front cached, back not",
       {withBack},
       {"cards/front/card0001.jpg"},
       {"/cards/back/card0001.png"}},
      {"no back picture", {plain}, {}, {"/cards/front/card0002.jpg"}},
      {"leading slash",
       {MakeCard("x", "/cards/front/card0002.jpg")},
       {},
       {"//cards/front/card0002.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(cacheDir / "cards");
    for (const auto& p : c.precached) WriteFile(cacheDir / p, JpegBytes(8, 8));
    // The server's list grows over all rows, so only the requests after this point belong to the
    // current one.
    const std::size_t before = PictureRequests().size();
    for (const auto& card : c.queued) CardResourceManager::CardPreparationInitialize(card);
    EXPECT_EQ(CardResourceManager::GetDownloadQueueCount(), static_cast<int>(c.queued.size()));
    RunDownload();
    std::vector<std::string> all = PictureRequestsAtLeast(before + c.fetched.size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              c.fetched);
    for (const auto& card : c.queued) {
      EXPECT_TRUE(CardResourceManager::ExistsLocalImage(*card));
      // Only the file name is taken from the card's path, since the path with the leading slash is
      // absolute and would replace cacheDir in the join.
      EXPECT_TRUE(
          fs::exists(cacheDir / "cards/front" / fs::path(card->AssetBundlePath()).filename()));
    }
  }
  EXPECT_EQ(CardResourceManager::LoadBackTexture(*plain, {}), nullptr);
}

TEST_F(CardDownloadTest, ACardQueuedTwiceIsTakenTwiceAndSkipsWhatIsSavedByThen) {
  auto card = MakeCard("card0002", "cards/front/card0002.jpg");
  CardResourceManager::CardPreparationInitialize(card);
  CardResourceManager::CardPreparationInitialize(card);
  // The second copy is taken one frame after the first: the picture is fetched again only when
  // the first copy has not been saved by then, which depends on the network.
  bool savedAtSecondTake = false;
  int calls = 0;
  CardResourceManager::StartDownloadOperation([&] { ++calls; });
  ASSERT_TRUE(StepUntil([&] {
    // A count of 1 means that the first copy is taken and the second still waits. The flag is
    // overwritten on each such check, so it keeps the state just before the frame that takes the
    // second copy.
    if (CardResourceManager::GetDownloadQueueCount() == 1) {
      savedAtSecondTake = CardResourceManager::ExistsLocalFrontImage(*card);
    }
    return calls > 0;
  }));
  Steps(5);
  EXPECT_EQ(calls, 1);
  // If the file was there by then, the second copy had nothing to fetch and the server saw one
  // request; otherwise it saw two for the same picture. Both outcomes are valid.
  const std::size_t fetches = savedAtSecondTake ? 1u : 2u;
  EXPECT_EQ(PictureRequestsAtLeast(fetches).size(), fetches);
  EXPECT_TRUE(IsJpeg(CardResourceManager::GetLocalCachePath(*card)));
  EXPECT_EQ(CardResourceManager::GetWaitingDownloadCount(), 0);
}

TEST_F(CardDownloadTest, WhenEveryDownloadFailsTheCallbackStillRunsOneFrameAfterTheLast) {
  for (const char* id : {"a", "b", "c"}) {
    CardResourceManager::CardPreparationInitialize(
        MakeCard(id, std::string("missing/") + id + ".jpg"));
  }
  const std::uint64_t callbackFrame = RunDownload();
  // Failed requests are removed like successful ones, so the callback keeps the same distance of
  // one frame.
  EXPECT_EQ(callbackFrame, LastFrameOf("Remove request:") + 1);
  EXPECT_EQ(InfoLinesFrom("Remove request:").size(), 3u);
  // Only regular files are listed, so this rules out pictures and leftovers but says nothing about
  // empty folders.
  EXPECT_TRUE(FilesBelow(cacheDir).empty());
  std::vector<std::string> errors = Messages(Platform::LogKind::Error);
  ASSERT_EQ(errors.size(), 3u);
  for (const auto& e : errors) EXPECT_THAT(e, HasSubstr("404"));
}

TEST_F(CardDownloadTest, AFailedRequestIsDoneAtOneHundredPercentWithoutPictureOrFile) {
  Bytes truncated = ReadFile(Pictures() / "cards/front/card0003.jpg");
  // Two thirds of the file keep the opening bytes of a JPEG, so the picture is recognised as one
  // and turns out incomplete only further on.
  truncated.resize(truncated.size() * 2 / 3);
  WriteFile(Pictures() / "broken/truncated.jpg", truncated);
  WriteFile(Pictures() / "broken/page.jpg", Bytes{'<', 'h', 't', 'm', 'l', '>'});
  struct Case {
    const char* label;
    std::string endpoint;
    const char* error;
  };
  // The first row fails with an answer from the server, the next two with an answer whose content
  // is unusable, and the last without reaching a server at all.
  const Case cases[] = {
      {"not found", Host() + "/nothing/here.jpg", "404"},
      {"not a picture", Host() + "/broken/page.jpg", "not a complete JPEG or PNG"},
      {"truncated JPEG", Host() + "/broken/truncated.jpg", "not a complete JPEG or PNG"},
      {"connection refused", "127.0.0.1:9/x.jpg", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two rows expect the same error text, so a line left from the earlier one would satisfy the
    // later one.
    lines.clear();
    const std::string path = (cacheDir / "out" / "picture.jpg").string();
    auto request = NetworkImageManager::Download(c.endpoint, path);
    // Download only queues the request; the work is done in the frames that follow.
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    // Progress reaches 100 on failure as well, so it says that a request is over and not that it
    // worked. The missing picture and the force-stop flag tell the failure.
    EXPECT_EQ(request->Progress(), 100);
    EXPECT_TRUE(request->IsForceStop());
    EXPECT_EQ(request->ImageInstance(), nullptr);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Logged(Platform::LogKind::Error, c.error));
    EXPECT_FALSE(Logged(Platform::LogKind::Log, "File Download Success"));
  }
}

TEST_F(CardDownloadTest, APngIsSavedAsJpegUnderTheRequestedNameInANewDirectory) {
  // None of these folders exist yet; saving has to create the whole chain.
  const fs::path path = cacheDir / "new/deeper/still/card0001.png";
  auto request = NetworkImageManager::Download(Host() + "/cards/back/card0001.png", path.string());
  ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
  ASSERT_TRUE(request->ImageInstance());
  EXPECT_EQ(request->Progress(), 100);
  // The content is JPEG although the name ends in .png, so whoever reads the cache must go by the
  // content, as the load below does.
  EXPECT_TRUE(IsJpeg(path));
  auto saved = Platform::ImageFile::LoadTexture(path.string());
  EXPECT_EQ(saved->Width(), request->ImageInstance()->Width());
  EXPECT_EQ(saved->Height(), request->ImageInstance()->Height());
  EXPECT_EQ(saved->Width(), 654);
  EXPECT_TRUE(Logged(Platform::LogKind::Log, "ファイルのfull path: " + path.string()));
  // No temporary file is left beside it.
  EXPECT_THAT(FilesBelow(cacheDir / "new/deeper/still"), ElementsAre("card0001.png"));
}

TEST_F(CardDownloadTest, AWidgetReceivesABackPictureFetchedOnDemand) {
  auto card = MakeCard("card0001", "cards/front/card0001.jpg", "cards/back/card0001.png");
  Platform::GameObject* object = engine->CreateObject("Back");
  auto* widget = object->AddComponent<Platform::RawImage>();
  // With no cached file the call returns null at once and starts a fetch; the widget is remembered
  // and receives the texture in a later frame.
  widget->SetTexture(CardResourceManager::LoadBackTexture(*card, widget));
  EXPECT_EQ(widget->Texture(), nullptr);
  // Fetches for a widget are not part of the preparation's count of waiting downloads.
  EXPECT_EQ(CardResourceManager::GetWaitingDownloadCount(), 0);
  ASSERT_TRUE(StepUntil([&] { return widget->Texture() != nullptr; }));
  EXPECT_EQ(widget->Texture()->Width(), 654);
  EXPECT_EQ(widget->Texture()->Height(), 910);
  EXPECT_TRUE(CardResourceManager::ExistsLocalBackImage(*card));

  // Later calls read the cached file and fetch nothing.
  const std::size_t fetched = PictureRequestsAtLeast(1).size();
  auto again = CardResourceManager::LoadBackTexture(*card, widget);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 654);
  // Gives an unwanted request time to reach the server before the counts are compared.
  Steps(10);
  EXPECT_EQ(PictureRequests().size(), fetched);
}

// The detail windows reuse one back widget: a back picture still on its way when the widget is
// asked for another card is cached, and never set on the widget.
TEST_F(CardDownloadTest, ALateBackPictureGoesOnlyToTheCardItWasAskedFor) {
  struct Case {
    const char* label;
    const char* nextBack;  // the back path of the card asked for next
    bool nextCached;
  };
  // In the second row the next card needs neither a file nor a fetch, yet asking for it must still
  // cancel the widget's claim to the earlier picture.
  const Case cases[] = {
      {"next card's back cached", "cards/back/local.png", true},
      {"next card without a back", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(cacheDir / "cards");
    if (c.nextCached) WriteFile(cacheDir / c.nextBack, PngBytes(100, 140));
    auto late = MakeCard("card0001", "cards/front/card0001.jpg", "cards/back/card0001.png");
    auto next = MakeCard("local", "cards/front/local.jpg", c.nextBack);
    Platform::GameObject* object = engine->CreateObject("Back");
    auto* widget = object->AddComponent<Platform::RawImage>();
    // Both calls are made before any frame runs, so the first picture is certainly still on its
    // way when the widget is asked for the second card.
    widget->SetTexture(CardResourceManager::LoadBackTexture(*late, widget));
    widget->SetTexture(CardResourceManager::LoadBackTexture(*next, widget));
    // The same texture object, or null, must still be there at the end; comparing pointers also
    // catches a replacement of equal size.
    std::shared_ptr<Platform::Texture> shown = widget->Texture();
    EXPECT_EQ(shown != nullptr, c.nextCached);
    ASSERT_TRUE(StepUntil([&] { return CardResourceManager::ExistsLocalBackImage(*late); }));
    // The file may appear before the texture would be handed to a widget, so a few more frames are
    // needed to see that it is not.
    Steps(5);
    EXPECT_EQ(widget->Texture(), shown) << "the earlier card's back landed on the widget";
    Platform::Destroy(object);
    Step();
  }
}

TEST_F(CardDownloadTest, AWidgetDestroyedBeforeItsPictureArrivesIsLeftAlone) {
  auto card = MakeCard("card0001", "cards/front/card0001.jpg", "cards/back/card0001.png");
  Platform::GameObject* object = engine->CreateObject("Back");
  auto* widget = object->AddComponent<Platform::RawImage>();
  CardResourceManager::LoadBackTexture(*card, widget);
  // The request is under way and was given this widget. The fetch still runs to its end and caches
  // the file; only the hand-over to the widget falls away.
  Platform::Destroy(object);
  Step();
  ASSERT_TRUE(StepUntil([&] { return CardResourceManager::ExistsLocalBackImage(*card); }));
  Steps(5);
  EXPECT_TRUE(Messages(Platform::LogKind::Exception).empty());
}

TEST_F(CardDownloadTest, ThreeRequestsQueuedInOneFrameAreServedOneAfterAnotherInQueueOrder) {
  std::vector<std::shared_ptr<NetworkImageDownloadRequest>> requests;
  // The ids are deliberately out of sorted order, so serving them by name would not pass for
  // serving them in queue order.
  for (const char* id : {"card0003", "card0001", "card0002"}) {
    requests.push_back(NetworkImageManager::Download(
        Host() + "/cards/front/" + id + ".jpg", (cacheDir / (std::string(id) + ".jpg")).string()));
  }
  std::size_t active = 0;
  bool inOrder = true;
  ASSERT_TRUE(StepUntil([&] {
    active = std::max(active, client->ActiveCount());
    // Each request is compared with the one before it: it may neither finish nor show any progress
    // until that one is done. This is checked between all frames, as the final state alone would
    // not reveal an overlap.
    for (std::size_t i = 1; i < requests.size(); ++i) {
      if (requests[i]->IsDone() && !requests[i - 1]->IsDone()) inOrder = false;
      if (requests[i]->Progress() > 0 && !requests[i - 1]->IsDone()) inOrder = false;
    }
    return requests.back()->IsDone();
  }));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(active, 1u);
  EXPECT_THAT(PictureRequestsAtLeast(3),
              ElementsAre("/cards/front/card0003.jpg", "/cards/front/card0001.jpg",
                          "/cards/front/card0002.jpg"));
  for (auto& r : requests) EXPECT_TRUE(r->ImageInstance());
}

TEST_F(CardDownloadTest, APictureThatCannotBeSavedEndsItsRequestAsFailed) {
  // A file where the directory should be: the directory cannot be made, nor the file written.
  WriteFile(cacheDir / "blocker", Bytes{1});
  // The parent of this path is a regular file, so neither creating the folder nor opening the file
  // can succeed.
  const std::string path = (cacheDir / "blocker/card0001.jpg").string();
  auto request = NetworkImageManager::Download(Host() + "/cards/front/card0001.jpg", path);
  ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
  // The download itself works, but a picture that was not saved is not handed out either.
  EXPECT_EQ(request->ImageInstance(), nullptr);
  EXPECT_EQ(request->Progress(), 100);
  EXPECT_TRUE(Logged(Platform::LogKind::Error,
                     "ディレクトリが生成されていません \n" + (cacheDir / "blocker").string()));
  EXPECT_TRUE(Logged(Platform::LogKind::Error, "the picture was not cached"));
  // The blocking file is all there is, so no temporary file was left elsewhere in the cache.
  EXPECT_THAT(FilesBelow(cacheDir), ElementsAre("blocker"));
}

TEST_F(CardDownloadTest, AnUploadIsAcceptedAndDropped) {
  auto upload = Quivo::Core::Network::Image::NetworkImageProvider::Upload(
      Platform::Texture::Create(4, 4), Host() + "/upload");
  // Queued ahead of the download on purpose: the download can finish only if the upload does not
  // hold up the queue.
  NetworkImageManager::Enqueue(upload);
  auto download = NetworkImageManager::Download(Host() + "/cards/front/card0001.jpg",
                                                (cacheDir / "after.jpg").string());
  ASSERT_TRUE(StepUntil([&] { return download->IsDone(); }));
  EXPECT_TRUE(download->ImageInstance());
  // A dropped upload never reports being done, so code that waits for IsDone on one would wait
  // forever.
  EXPECT_FALSE(upload->IsDone());
  EXPECT_EQ(upload->Progress(), 0);
  EXPECT_THROW(upload->SetImageInstance(nullptr), std::logic_error);
  // The download is the only picture request the server received.
  EXPECT_THAT(PictureRequestsAtLeast(1), ElementsAre("/cards/front/card0001.jpg"));
}

}  // namespace
}  // namespace CardsTest
