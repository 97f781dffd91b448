#pragma once

// Boards for tests and benchmarks: a small play scene (canvas, board, game controller, panel
// controller, sound service), and boards laid out from rows of text:
//
//     LayoutBoard fx({"A.B.",
//                     "..A."});
//
// '.' is an empty cell, a letter a tile; tiles of one letter share a picture, a lower-case letter
// is a locked tile of the upper-case picture. The board is built at full size, settled (pitch,
// frozen layout, corners), then every cell is given its picture and the '.' tiles are taken off.
// Free of test-framework code, so the benchmarks use it too.

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "game/board/board_templates.h"
#include "game/board/handle_gameplay.h"
#include "game/board/onet_item.h"
#include "game/common/sprites.h"
#include "game/rules/game_manager.h"
#include "game/screens/menu_manager.h"
#include "game/services/sound_manager.h"
#include "game/sound_clips.h"

namespace board_test {

using namespace game;
// Engine names the tests use beyond those the game itself speaks in.
using engine::Audio;
using engine::AudioBackend;
using engine::AudioService;
using engine::EngineSettings;
using engine::LogCapture;
using engine::Physics2DStats;
using engine::RecordingAudioBackend;

inline constexpr double kFrame = 0.1;  // seconds per test frame

struct BoardSetup {
    MatrixSize matrixSize = MatrixSize::Custom;
    int rows = 7;
    int cols = 12;
    float cell = 80;  // Custom cell size, canvas units
    GameMode mode = GameMode::ClassicEasy;
    int pictures = sprites::kPictureCount;  // how many pictures itemSprites offers
    int maxTypeOfItems = 30;
    float showUpDelay = 0.1f;
    bool isAutoSearch = true;
    int screenWidth = 1920;
    int screenHeight = 1080;
};

// The scene a board lives in. Nothing is stepped by the constructor.
class BoardWorld {
public:
    explicit BoardWorld(const BoardSetup& setup = {}) {
        engine.screenWidth = setup.screenWidth;
        engine.screenHeight = setup.screenHeight;
        engine.Build([&] {
            GameObject& canvas = CreateCanvas(engine, "BoardCanvas");
            gm = &engine.CreateObject("GameManager").AddComponent<GameManager>();
            gm->GameMode = "Test";
            GameObject& menuObject = engine.CreateObject("MenuManager");
            startPanel = &engine.CreateObject("StartPanel");
            menu = &menuObject.AddComponent<MenuManager>();
            menu->GUI_StartUI = startPanel;
            sound = &engine.CreateObject("SoundManager").AddComponent<SoundManager>();
            board = &CreateBoardObject(engine, canvas.transform());
            board->matrixSize = setup.matrixSize;
            board->rowItems = setup.rows;
            board->columnItem = setup.cols;
            board->sizeOfItem = setup.cell;
            board->Mode = setup.mode;
            board->maxTypeOfItems = setup.maxTypeOfItems;
            board->showUpDelay = setup.showUpDelay;
            board->isAutoSearch = setup.isAutoSearch;
            board->itemSprites.resize(static_cast<size_t>(setup.pictures));
            board->gameObject().SetActive(true);
        });
    }
    BoardWorld(const BoardWorld&) = delete;
    BoardWorld& operator=(const BoardWorld&) = delete;

    void Frames(int n) {
        for (int k = 0; k < n; ++k)
            engine.Step(kFrame);
    }
    void Seconds(double s) { engine.Run(s, kFrame); }
    // Dealt, pitch measured, layout frozen, placeholders laid, corners recorded.
    void Settle() { Seconds(1.3); }

    Engine engine{{.seed = 7, .echoLogToStderr = false}};
    LogCapture log{engine.log()};  // every line of the board's engine, from its build on
    GameManager* gm = nullptr;
    MenuManager* menu = nullptr;
    GameObject* startPanel = nullptr;
    SoundManager* sound = nullptr;
    HandleGameplay* board = nullptr;
};

// What the board's sound service plays, while this lives: every named clip of the service is
// set, named as its field, and the one-shots are recorded. Declare it after the board, so it
// goes first and the board's sources end silently.
class BoardSounds {
public:
    explicit BoardSounds(BoardWorld& world)
        : sound_(AudioService::Of(world.engine)), previous_(sound_.SetBackend(&audio)) {
        testing_support::SetNamedClips(*world.sound);
    }
    ~BoardSounds() { sound_.SetBackend(previous_); }
    BoardSounds(const BoardSounds&) = delete;
    BoardSounds& operator=(const BoardSounds&) = delete;

    // Every one-shot so far, in order, by clip name.
    std::vector<std::string> All() const {
        std::vector<std::string> out;
        for (const auto& e : audio.events)
            if (e.kind == RecordingAudioBackend::Event::Kind::OneShot) out.push_back(e.clip);
        return out;
    }

    RecordingAudioBackend audio;

private:
    AudioService& sound_;
    AudioBackend* previous_ = nullptr;
};

// A settled board whose cells are given by rows of text (see the top of this file).
class LayoutBoard : public BoardWorld {
public:
    explicit LayoutBoard(const std::vector<std::string>& layout, BoardSetup setup = {})
        : BoardWorld(Sized(layout, setup)), rows_(static_cast<int>(layout.size())) {
        cols_ = rows_ ? static_cast<int>(layout[0].size()) : 0;
        Settle();
        for (OnetItem* tile : board->onetItems)
            cells_.emplace_back(tile);
        for (OnetItem* tile : board->onetItems)
            centres_.push_back(tile->Centre());
        board->ShowupOnet();
        Apply(layout);
    }

    // Gives every cell its picture again and takes the '.' tiles off; a cell emptied earlier
    // must stay empty.
    void Apply(const std::vector<std::string>& layout) {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                char ch = layout[static_cast<size_t>(r)][static_cast<size_t>(c)];
                OnetItem* tile = At(r, c);
                if (!tile) continue;
                if (ch == '.') {
                    TakeOff(*tile);
                    continue;
                }
                int id = IdOf(ch);
                tile->Init(sprites::Picture(id % sprites::kPictureCount), id,
                           std::islower(static_cast<unsigned char>(ch)) != 0, false);
            }
        board->startItem = nullptr;
        board->hint1 = nullptr;
        board->hint2 = nullptr;
        Frames(1);  // the taken-off tiles are gone at the end of the frame
    }

    void MarkExplosion(int r, int c) {
        OnetItem* t = At(r, c);
        t->Init(t->spriteX, t->ID, t->isLocked(), true);
    }

    // The tile in cell (r, c), none once it has left the board.
    OnetItem* At(int r, int c) const {
        OnetItem* t = cells_[static_cast<size_t>(r * cols_ + c)].Get();
        return t && !t->isRemoved() ? t : nullptr;
    }
    // World centre of cell (r, c), whether or not a tile stands there. Row -1 and column -1
    // (and rows/cols) are the lanes outside the board.
    Vec2 CellCentre(int r, int c) const {
        float d = board->distance2items;
        Vec2 origin = centres_[0];
        return {origin.x + static_cast<float>(c) * d, origin.y - static_cast<float>(r) * d};
    }
    // A tap where the player would tap: on the tile's centre, through the UI hit test.
    void Tap(int r, int c) { ClickUi(engine, CellCentre(r, c)); }
    void TapPair(int r1, int c1, int r2, int c2) {
        Tap(r1, c1);
        Tap(r2, c2);
    }
    int IdOf(char ch) {
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto [it, added] = ids_.try_emplace(up, static_cast<int>(ids_.size()));
        return it->second;
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    static BoardSetup Sized(const std::vector<std::string>& layout, BoardSetup setup) {
        setup.matrixSize = MatrixSize::Custom;
        setup.rows = static_cast<int>(layout.size());
        setup.cols = layout.empty() ? 0 : static_cast<int>(layout[0].size());
        setup.showUpDelay = 0;
        return setup;
    }
    void TakeOff(OnetItem& tile) {
        std::erase(board->onetItems, &tile);
        if (auto* box = tile.gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
        engine.Destroy(tile.gameObject());
    }

    int rows_ = 0, cols_ = 0;
    std::vector<Ref<OnetItem>> cells_;
    std::vector<Vec2> centres_;
    std::map<char, int> ids_;
};

}  // namespace board_test
