package com.example.srg;

import net.minecraft.client.gui.GuiGraphics;
import net.minecraft.client.gui.screens.Screen;
import net.minecraft.client.resources.language.I18n;
import net.minecraft.network.chat.Component;
import net.minecraft.network.chat.TextComponent;
import net.minecraft.network.chat.TranslatableComponent;
import net.minecraft.nbt.CompoundTag;
import net.minecraft.world.entity.player.Player;

// A screen and an item of the Forge mod: texts drawn, shown in chat, saved and keyed.
public class LanternScreen extends Screen {
    private final String subtitle = "Trim the wick"/*界面 | 界面,未知: javac reads a final field with a constant as the constant, so its store in the constructor has no reader*/;
    private int oil;

    public LanternScreen() {
        super(Component.m_237115_("screen.lantern_forge.title"/*键名*/));
    }

    @Override
    public void m_88315_(GuiGraphics graphics, int mouseX, int mouseY, float partialTick) {
        graphics.m_280137_(f_96547_, "Lantern Bench"/*界面*/, 100, 10, 0xFFFFFF);
        graphics.m_280488_(f_96547_, subtitle, 10, 20, 0xFFFFFF);
        graphics.m_280488_(f_96547_, oil > 0 ? "Burning"/*界面*/ : "Out of oil"/*界面*/, 10, 30, 0xFFFFFF);
        graphics.m_280488_(f_96547_, "Oil: "/*界面*/ + oil, 10, 40, 0xFFFFFF);
        graphics.m_280488_(f_96547_, I18n.m_118938_("screen.lantern_forge.oil"/*键名*/, oil), 10, 50, 0xFFFFFF);
        graphics.m_280430_(f_96547_, Component.m_237113_("Wick length"/*界面*/).m_130946_(" (cm)"/*界面*/), 10, 60, 0xFFFFFF);
        graphics.m_280430_(f_96547_, Component.m_237110_("screen.lantern_forge.count"/*键名*/, "many"/*界面*/), 10, 70, 0xFFFFFF);
        graphics.m_280430_(f_96547_, Component.m_264568_("screen.lantern_forge.hint"/*键名*/, "Add oil to light it"/*界面*/), 10, 80, 0xFFFFFF);
        int width = f_96547_.m_92895_("Glass"/*界面*/);
        graphics.m_280430_(f_96547_, Component.m_130674_("No lantern"/*界面*/), width, 90, 0xFFFFFF);
    }

    void light(Player player, CompoundTag tag) {
        if (!tag.m_128441_("lit"/*代码*/))
            tag.m_128359_("lit", player.toString());
        player.m_5661_(new TextComponent("The lantern flickers"/*界面*/), true);
        player.m_5661_(new TranslatableComponent("message.lantern_forge.lit"/*键名*/, tag.m_128461_("lit")), false);
    }
}
