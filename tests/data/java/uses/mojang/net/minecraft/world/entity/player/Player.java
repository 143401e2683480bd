package net.minecraft.world.entity.player;

import net.minecraft.network.chat.Component;

public class Player {
    public void displayClientMessage(Component message, boolean overlay) {}

    public void sendSystemMessage(Component message) {}
}
