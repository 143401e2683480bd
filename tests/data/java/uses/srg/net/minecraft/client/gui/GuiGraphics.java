package net.minecraft.client.gui;

import net.minecraft.network.chat.Component;

public class GuiGraphics {
    // drawString(Font, String, int, int, int)
    public int m_280488_(Font font, String text, int x, int y, int color) {
        return 0;
    }

    // drawCenteredString(Font, String, int, int, int)
    public void m_280137_(Font font, String text, int x, int y, int color) {}

    // drawCenteredString(Font, Component, int, int, int)
    public void m_280653_(Font font, Component text, int x, int y, int color) {}

    // drawString(Font, Component, int, int, int)
    public int m_280430_(Font font, Component text, int x, int y, int color) {
        return 0;
    }
}
