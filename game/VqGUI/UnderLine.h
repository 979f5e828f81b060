// Strokes drawn with the mouse over a camera's picture: a left press starts, each left release
// adds a point and turns drawing on; a right release marks the last point as a break, so the
// segment from it to the next point is not drawn. Drawn after the camera renders, in screen
// fractions, with one line material.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <utility>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
class Material;
}

namespace VqGUI
{
class UnderLine : public OrvaneEngine::MonoBehaviour
{
public:
    // The mouse as the strokes read it; tests put one of their own in place.
    struct Input
    {
        virtual ~Input() = default;
        virtual bool LeftDown() const;
        virtual bool LeftUp() const;
        virtual bool RightUp() const;
        virtual OrvaneEngine::Vector3 Position() const;
        virtual int ScreenWidth() const;
        virtual int ScreenHeight() const;
    };
    static void SetInputForTests(const Input* input);

    void Start();
    void Update();
    void OnPostRender();

    // The point pairs the next draw connects, by index into Points.
    std::vector<std::pair<size_t, size_t>> Segments() const;

    OrvaneEngine::ObjectRef<OrvaneEngine::Material> LineMaterial;
    OrvaneEngine::Color LineColor = OrvaneEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<OrvaneEngine::Vector3> Points;
    std::vector<int> BreakIndexes;
    OrvaneEngine::Vector3 PressPoint;
    OrvaneEngine::Vector3 ReleasePoint;
    bool Drawing = false;

    static MonoClass* Register(MonoImage* image);
};

// Logs each link name its rich text reports.
class testHref : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnHrefClick(std::string name);

    static MonoClass* Register(MonoImage* image);

private:
    class TextRich* m_Text = nullptr;
};
} // namespace VqGUI
