#include "FocusRing.h"

#include <algorithm>

namespace mur
{
namespace
{
const juce::Identifier inOrder { "murFocusInOrder" };

// The design's colours: sage on the dark panels, the bar's navy on its light
// field.
const juce::Colour sage { 0xffb8c99a }, navy { 0xff0b0070 };

// Design units: the bar along the top, the three panels left to right.
constexpr float barBottom = 50.0f, engineRight = 295.0f, rhythmRight = 783.0f;
// Controls whose middles lie this close in height read as one row.
constexpr float rowHeight = 24.0f;

bool isShownIn (const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}
} // namespace

class FocusRing::Traverser final : public juce::ComponentTraverser
{
public:
    explicit Traverser (FocusRing& r) : ring (r) {}

    juce::Component* getDefaultComponent (juce::Component*) override
    {
        const auto order = ring.readingOrder();
        return order.empty() ? nullptr : order.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }
    std::vector<juce::Component*> getAllComponents (juce::Component*) override { return ring.readingOrder(); }

private:
    juce::Component* step (juce::Component* current, int by)
    {
        const auto order = ring.readingOrder();
        if (order.empty())
            return nullptr;

        ring.movedByKeyboard = true;
        const auto at = std::find (order.begin(), order.end(), current);
        if (at == order.end())
            return by > 0 ? order.front() : order.back();
        const auto size = static_cast<long> (order.size());
        return order[static_cast<size_t> ((std::distance (order.begin(), at) + by + size) % size)];
    }

    FocusRing& ring;
};

FocusRing::FocusRing (juce::Component& e, juce::Component& root) : editor (e), designRoot (root)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    editor.addMouseListener (this, true);
}

FocusRing::~FocusRing()
{
    editor.removeMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

std::unique_ptr<juce::ComponentTraverser> FocusRing::createTraverser()
{
    return std::make_unique<Traverser> (*this);
}

void FocusRing::keepChildrenInOrder (juce::Component& block)
{
    block.getProperties().set (inOrder, true);
}

std::vector<juce::Component*> FocusRing::readingOrder() const
{
    struct Entry
    {
        juce::Component* component;
        int region, row;
        float x;
        int within;
    };
    std::vector<Entry> entries;

    // Depth first, so that a block's children come in their own order.
    std::function<void (juce::Component&, juce::Component*, int&)> collect = [&] (juce::Component& parent, juce::Component* block, int& counter)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            auto* childBlock = block != nullptr ? block : (child->getProperties()[inOrder] ? child : nullptr);
            if (child->getWantsKeyboardFocus() && isShownIn (*child, designRoot))
            {
                auto& anchor = childBlock != nullptr ? *childBlock : *child;
                const auto centre = designRoot.getLocalArea (&anchor, anchor.getLocalBounds()).toFloat().getCentre();
                const auto region = centre.y < barBottom ? 0 : (centre.x < engineRight ? 1 : (centre.x < rhythmRight ? 2 : 3));
                entries.push_back ({ child, region, static_cast<int> (centre.y / rowHeight), centre.x, childBlock != nullptr ? counter++ : 0 });
            }
            collect (*child, childBlock, counter);
        }
    };
    int counter = 0;
    collect (designRoot, nullptr, counter);

    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        return std::tie (a.region, a.row, a.x, a.within) < std::tie (b.region, b.row, b.x, b.within);
    });

    std::vector<juce::Component*> order;
    for (const auto& entry : entries)
        order.push_back (entry.component);
    return order;
}

juce::Rectangle<float> FocusRing::ringArea (juce::Component& c) const
{
    return designRoot.getLocalArea (&c, c.getLocalBounds()).toFloat().expanded (3.0f);
}

void FocusRing::show (juce::Component* c)
{
    if (ringed.getComponent() == c)
        return;

    if (auto* old = ringed.getComponent())
        designRoot.repaint (ringArea (*old).expanded (2.0f).getSmallestIntegerContainer());
    ringed = c;
    if (c != nullptr)
        designRoot.repaint (ringArea (*c).expanded (2.0f).getSmallestIntegerContainer());
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    // Only a move the keyboard made shows the ring, and only on a control
    // of this editor's.
    const auto byKeyboard = std::exchange (movedByKeyboard, false);
    show (byKeyboard && focused != nullptr && designRoot.isParentOf (focused) ? focused : nullptr);
}

void FocusRing::mouseDown (const juce::MouseEvent& e)
{
    show (nullptr);

    // A click on the artwork itself takes the keyboard from the control
    // that had it: Tab then starts from the top again.
    if (e.eventComponent == &designRoot || e.eventComponent == &editor)
        editor.grabKeyboardFocus();
}

void FocusRing::paint (juce::Graphics& g) const
{
    auto* c = ringed.getComponent();
    if (c == nullptr || ! isShownIn (*c, designRoot))
        return;

    const auto area = ringArea (*c);
    g.setColour ((area.getCentreY() < barBottom ? navy : sage).withAlpha (0.95f));
    // Round controls get a circle, the others a pill around their bounds.
    if (std::abs (area.getWidth() - area.getHeight()) < 1.0f)
        g.drawEllipse (area, 1.4f);
    else
        g.drawRoundedRectangle (area, std::min (6.0f, area.getHeight() / 2.0f), 1.4f);
}

} // namespace mur
