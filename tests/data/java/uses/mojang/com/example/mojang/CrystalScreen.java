package com.example.mojang;

import java.util.HashMap;
import java.util.Map;
import java.util.Objects;
import net.minecraft.client.gui.GuiGraphics;
import net.minecraft.client.gui.screens.Screen;
import net.minecraft.client.resources.language.I18n;
import net.minecraft.network.chat.Component;
import net.minecraft.network.chat.MutableComponent;

// A screen: a title, texts drawn as strings and as components, a field read back, a ternary, a
// StringBuilder chain, String.format and formatted, and a helper of the mod's own.
public class CrystalScreen extends Screen {
    private final Map<String, String> crystalNames = new HashMap<>();
    private final String footer;
    private boolean spinning;
    private int charge;

    public CrystalScreen() {
        super(Component.translatable("screen.example_mojang.crystal"/*键名*/));
        footer = "Hold shift for details"/*界面 | 界面,未知: one read passes it through Objects.requireNonNull into a result that is dropped, and the walk calls a dropped value 未知*/;
    }

    private static Component label(String text) {
        return Component.literal(text);
    }

    @Override
    public void render(GuiGraphics graphics, int mouseX, int mouseY, float partialTick) {
        graphics.drawCenteredString(font, "Crystal Workshop"/*界面*/, 100, 10, 0xFFFFFF);
        graphics.drawString(font, spinning ? "Spinning"/*界面*/ : "Resting"/*界面*/, 10, 30, 0xA0A0A0);
        String status = "Charge level"/*界面*/;
        graphics.drawString(font, status, 10, 40, 0xFFFFFF);
        graphics.drawString(font, new StringBuilder("Charge: "/*界面*/).append(charge).append(" of 100"/*界面*/).toString(), 10, 50, 0xFFFFFF);
        graphics.drawString(font, String.format("%d crystals left"/*界面*/, charge), 10, 60, 0xFFFFFF);
        graphics.drawString(font, "%d sparks"/*界面*/.formatted(charge), 10, 70, 0xFFFFFF);
        graphics.drawString(font, footer, 10, 80, 0x808080);
        graphics.drawString(font, label("Made by hand"/*界面 | 未知: the walk does not follow a parameter into a helper of the mod's own*/), 10, 90, 0x808080);
        int width = font.width("Polish"/*界面*/);
        MutableComponent line = Component.literal("Glow: "/*界面*/).append("bright"/*界面*/);
        graphics.drawString(font, line, 10 + width, 100, 0xFFFFFF);
        graphics.drawString(font, I18n.get("screen.example_mojang.hint"/*键名*/, charge), 10, 110, 0xFFFFFF);
        graphics.drawString(font, Component.translatable("screen.example_mojang.owner"/*键名*/, "Nobody"/*界面*/), 10, 120, 0xFFFFFF);
        graphics.drawString(font, Component.nullToEmpty("Empty slot"/*界面*/), 10, 130, 0xFFFFFF);
        graphics.drawString(font, crystalNames.getOrDefault("amethyst"/*代码*/, "Unnamed crystal"/*界面*/), 10, 140, 0xFFFFFF);
        graphics.drawString(font, "warning"/*界面*/.toUpperCase(), 10, 150, 0xFF0000);
        Objects.requireNonNull(footer, "The footer is missing"/*异常*/);
    }
}
