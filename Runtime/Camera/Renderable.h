#pragma once

// Something drawn at a render queue for the current camera (projectors, halos).
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void Render(int queue) = 0;
};
