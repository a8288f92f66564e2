#pragma once

// The physics forms cooked from a mesh. For now it only remembers that the mesh changed since; cooking, the
// shared physics meshes and the loading thread's pre-cook come with the physics world.
class CollisionMeshData
{
public:
    void SetDirty() { m_Dirty = true; }
    bool IsDirty() const { return m_Dirty; }

private:
    bool m_Dirty = false;
};
