package net.minecraft.client.gui;

public class Font {
    // width(String)
    public int m_92895_(String text) {
        return 0;
    }
}
