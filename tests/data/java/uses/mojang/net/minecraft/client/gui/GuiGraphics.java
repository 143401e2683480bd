package net.minecraft.client.gui;

import net.minecraft.network.chat.Component;

public class GuiGraphics {
    public int drawString(Font font, String text, int x, int y, int color) {
        return 0;
    }

    public int drawString(Font font, Component text, int x, int y, int color) {
        return 0;
    }

    public void drawCenteredString(Font font, String text, int x, int y, int color) {}

    public void drawCenteredString(Font font, Component text, int x, int y, int color) {}
}
