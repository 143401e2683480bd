package net.minecraft.network.chat;

// The literal component of 1.17–1.18.
public class TextComponent extends MutableComponent {
    public TextComponent(String text) {}
}
