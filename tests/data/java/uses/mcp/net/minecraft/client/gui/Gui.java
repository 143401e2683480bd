package net.minecraft.client.gui;

public class Gui {
    // drawCenteredString(FontRenderer, String, int, int, int)
    public void func_73732_a(FontRenderer font, String text, int x, int y, int color) {}
}
