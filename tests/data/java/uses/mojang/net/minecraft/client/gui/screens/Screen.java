package net.minecraft.client.gui.screens;

import net.minecraft.client.gui.Font;
import net.minecraft.client.gui.GuiGraphics;
import net.minecraft.network.chat.Component;

public abstract class Screen {
    protected final Component title;
    protected Font font;

    protected Screen(Component title) {
        this.title = title;
    }

    public void render(GuiGraphics graphics, int mouseX, int mouseY, float partialTick) {}
}
