package net.minecraft.client.gui.screens;

import net.minecraft.client.gui.Font;
import net.minecraft.client.gui.GuiGraphics;
import net.minecraft.network.chat.Component;

public abstract class Screen {
    protected Font f_96547_;

    protected Screen(Component title) {}

    // render
    public void m_88315_(GuiGraphics graphics, int mouseX, int mouseY, float partialTick) {}
}
