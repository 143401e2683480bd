package net.minecraft.world.entity.player;

import net.minecraft.network.chat.Component;

public class Player {
    // displayClientMessage
    public void m_5661_(Component message, boolean overlay) {}
}
